"""The package's own interface: best, locate(raise_on_miss=True), Match as a named tuple, masks
from files, the template's own channel order, shaped buffers as pixels, and the library's
reasons in the exceptions."""

import io
import json
import pickle
import unittest

import numpy
from PIL import Image

import imgseek

import image_fixtures as fx

WIDTH, HEIGHT = 64, 48
PIXELS = numpy.frombuffer(fx.textured(WIDTH, HEIGHT, 7), dtype=numpy.uint8).reshape(HEIGHT, WIDTH)
NEEDLE = PIXELS[9:19, 17:29].copy()  # 12 x 10 at (17, 9)
OTHER = numpy.frombuffer(fx.textured(12, 10, 99), dtype=numpy.uint8).reshape(10, 12)


class MatchTuple(unittest.TestCase):
    def test_a_named_tuple_of_four(self):
        hit = imgseek.locate(NEEDLE, PIXELS)
        self.assertIsInstance(hit, tuple)
        self.assertEqual((17, 9, 12, 10), hit)
        left, top, width, height = hit
        self.assertEqual((17, 9, 12, 10), (left, top, width, height))
        self.assertEqual((1.0, 1.0, (23, 14), 17, 9), (hit.score, hit.scale, hit.center, hit.x, hit.y))
        self.assertEqual("[17, 9, 12, 10]", json.dumps(hit))
        again = pickle.loads(pickle.dumps(hit))
        self.assertEqual((hit, hit.score, hit.scale), (again, again.score, again.scale))
        self.assertNotEqual(hit, imgseek.Match(17, 9, 12, 10, 0.5))
        self.assertEqual(hash((17, 9, 12, 10)), hash(hit))


class BestAndMisses(unittest.TestCase):
    def test_best_whatever_the_threshold(self):
        best = imgseek.best(OTHER, PIXELS)
        self.assertIsInstance(best, imgseek.Match)
        self.assertEqual((12, 10), (best.width, best.height))
        every = imgseek.locate_all(OTHER, PIXELS, confidence=-1.0, limit=1)
        self.assertEqual(every[0], best)
        self.assertEqual(imgseek.Match(17, 9, 12, 10, 1.0), imgseek.best(NEEDLE, PIXELS))
        self.assertIsNone(imgseek.best(NEEDLE, numpy.zeros((20, 20), dtype=numpy.uint8)))

    def test_raise_on_miss_carries_the_best(self):
        self.assertIsNone(imgseek.locate(OTHER, PIXELS, confidence=0.99))
        with self.assertRaises(imgseek.NotFoundError) as caught:
            imgseek.locate(OTHER, PIXELS, confidence=0.99, raise_on_miss=True)
        self.assertEqual(imgseek.best(OTHER, PIXELS), caught.exception.best)
        self.assertEqual(imgseek.Match(17, 9, 12, 10, 1.0), imgseek.locate(NEEDLE, PIXELS, raise_on_miss=True))

    def test_the_c_rule_for_confidence(self):
        # As the C interface documents it: any number but NaN.
        self.assertEqual([], imgseek.locate_all(NEEDLE, PIXELS, confidence=1.5))
        self.assertEqual((WIDTH - 11) * (HEIGHT - 9) > 1, len(imgseek.locate_all(NEEDLE, PIXELS, confidence=-5)) > 1)


class Inputs(unittest.TestCase):
    def test_masks_from_paths_and_bytes(self):
        mask = numpy.full((10, 12), 255, dtype=numpy.uint8)
        mask[:, :4] = 0
        expected = imgseek.locate(NEEDLE, PIXELS, mask=mask)
        self.assertEqual((17, 9, 12, 10), expected)
        data = fx.png(mask.tobytes(), 12, 10)
        self.assertEqual(expected, imgseek.locate(NEEDLE, PIXELS, mask=data))
        import tempfile, os
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "mask.png")
            with open(path, "wb") as file:
                file.write(data)
            self.assertEqual(expected, imgseek.locate(NEEDLE, PIXELS, mask=path))

    def test_template_channels_apart_from_the_source(self):
        rgb = numpy.dstack([PIXELS, numpy.roll(PIXELS, 5, axis=1), 255 - PIXELS])
        bgra = numpy.dstack([rgb[:, :, ::-1], numpy.full(PIXELS.shape, 255, numpy.uint8)])
        template = rgb[9:19, 17:29].copy()
        hit = imgseek.locate(template, bgra, channels="BGRA", template_channels="RGB", grayscale=False, confidence=0.99)
        self.assertEqual((17, 9, 12, 10), hit)
        buffer = io.BytesIO()
        Image.fromarray(template, "RGB").save(buffer, format="PNG")
        self.assertEqual(hit, imgseek.locate(buffer.getvalue(), bgra, channels="BGRA", grayscale=False, confidence=0.99))

    def test_shaped_buffers_are_pixels(self):
        class Interface:  # an array of another library
            def __init__(self, array):
                self.__array_interface__ = array.__array_interface__
                self.keep = array

        for name, source in (("memoryview", memoryview(PIXELS)), ("interface", Interface(PIXELS)),
                             ("strided memoryview", memoryview(numpy.ascontiguousarray(PIXELS[:, ::-1])[:, ::-1]))):
            with self.subTest(name):
                self.assertEqual((17, 9, 12, 10), imgseek.locate(memoryview(NEEDLE), source))


class Reasons(unittest.TestCase):
    def test_exceptions_carry_the_librarys_reason(self):
        with self.assertRaises(imgseek.TemplateLargerError) as caught:
            imgseek.locate(NEEDLE, PIXELS, region=(40, 30, 10, 30))
        self.assertIn("region 40,30 10 x 30", str(caught.exception))
        self.assertIn("smaller than the template (12 x 10)", caught.exception.reason)
        with self.assertRaises(imgseek.ImageError) as caught:
            imgseek.locate(NEEDLE, PIXELS, mask=numpy.ones((10, 11), dtype=numpy.uint8))
        self.assertEqual("mask is 11 x 10, the template 12 x 10", caught.exception.reason)

    def test_edges_say_why(self):
        with self.assertRaises(imgseek.UndecodableImageError) as caught:
            imgseek.edges(b"this is not an image at all")
        self.assertNotIn("image image", str(caught.exception))
        self.assertTrue(caught.exception.reason)
        self.assertNotIn("()", str(caught.exception))


if __name__ == "__main__":
    unittest.main()
