"""imgseek.pyscreeze without a screen: pyscreeze's search names and their behaviour (reading
order, strictly above the confidence, overlaps kept, the limit, the region, BGR arrays)."""

import pickle
import unittest

import numpy

import imgseek.pyscreeze as pyscreeze

import image_fixtures as fx

WIDTH, HEIGHT = 64, 48


def scene():
    """A textured grey scene with the 8 x 6 crop at (40, 5) pasted again at (3, 30): two exact
    copies, the later one in reading order the better-placed first by score ties (both 1.0)."""
    pixels = numpy.frombuffer(fx.textured(WIDTH, HEIGHT, 11), dtype=numpy.uint8).reshape(HEIGHT, WIDTH).copy()
    needle = pixels[5:11, 40:48].copy()
    pixels[30:36, 3:11] = needle
    return pixels, needle


class Search(unittest.TestCase):
    def setUp(self):
        pyscreeze.USE_IMAGE_NOT_FOUND_EXCEPTION = False

    def test_every_placement_above_in_reading_order(self):
        haystack, needle = scene()
        boxes = list(pyscreeze.locateAll(needle, haystack))
        self.assertEqual([pyscreeze.Box(40, 5, 8, 6), pyscreeze.Box(3, 30, 8, 6)], boxes)
        self.assertEqual(pyscreeze.Box(40, 5, 8, 6), pyscreeze.locate(needle, haystack))
        self.assertEqual([pyscreeze.Box(40, 5, 8, 6)], list(pyscreeze.locateAll(needle, haystack, limit=1)))

    def test_overlapping_placements_are_all_kept(self):
        flat = numpy.zeros((20, 30), dtype=numpy.uint8)
        flat[5:15, 5:25] = numpy.tile(numpy.array([0, 255], dtype=numpy.uint8), (10, 10))
        needle = flat[5:15, 5:11].copy()  # columns alternate: shifts by 2 are copies that overlap
        boxes = list(pyscreeze.locateAll(needle, flat, confidence=0.99))
        self.assertEqual([(x, 5, 6, 10) for x in range(5, 20, 2)], [tuple(b) for b in boxes])

    def test_strictly_above_the_confidence(self):
        haystack, needle = scene()
        scores = {}
        for box in pyscreeze.locateAll(needle, haystack, confidence=-1.0):
            scores[(box.left, box.top)] = box
        # A copy scores 1 exactly (clamped): confidence 1 keeps nothing, just below 1 keeps it.
        self.assertEqual([], list(pyscreeze.locateAll(needle, haystack, confidence=1.0)))
        self.assertEqual(2, len(list(pyscreeze.locateAll(needle, haystack, confidence=0.9999999))))
        self.assertEqual((WIDTH - 8 + 1) * (HEIGHT - 6 + 1), len(scores))

    def test_region_offsets_and_grayscale_default(self):
        haystack, needle = scene()
        self.assertEqual([pyscreeze.Box(3, 30, 8, 6)],
                         list(pyscreeze.locateAll(needle, haystack, region=(0, 20, 30, 28))))
        self.assertTrue(pyscreeze.GRAYSCALE_DEFAULT)
        self.assertEqual(pyscreeze.locate(needle, haystack), pyscreeze.locate(needle, haystack, grayscale=None, step=2))

    def test_colour_arrays_are_bgr(self):
        haystack, needle = scene()
        rgb = numpy.dstack([haystack, numpy.roll(haystack, 7, axis=1), 255 - haystack])
        bgr = rgb[:, :, ::-1].copy()
        needle_bgr = bgr[5:11, 40:48].copy()
        self.assertEqual(pyscreeze.Box(40, 5, 8, 6), pyscreeze.locate(needle_bgr, bgr, grayscale=False))
        # The same pixels as RGB: in colour the needle, read as BGR, is another colour.
        self.assertIsNone(pyscreeze.locate(rgb[5:11, 40:48].copy(), bgr,
                                           grayscale=False, confidence=0.999))

    def test_a_miss_is_none_or_the_exception(self):
        haystack, _ = scene()
        other = numpy.frombuffer(fx.textured(8, 6, 77), dtype=numpy.uint8).reshape(6, 8)
        self.assertIsNone(pyscreeze.locate(other, haystack))
        self.assertEqual([], list(pyscreeze.locateAll(other, haystack)))
        pyscreeze.USE_IMAGE_NOT_FOUND_EXCEPTION = True
        with self.assertRaisesRegex(pyscreeze.ImageNotFoundException,
                                    r"^Could not locate the image \(highest confidence = 0\.\d{3}\)$"):
            pyscreeze.locate(other, haystack)

    def test_names_and_helpers(self):
        self.assertEqual(pyscreeze.Point(14, 8), pyscreeze.center(pyscreeze.Box(10, 5, 9, 7)))
        self.assertEqual(pyscreeze.Point(-3, 0), pyscreeze.center((-4, -1, 3, 3)))
        self.assertEqual(pyscreeze.Box(1, 2, 3, 4), pickle.loads(pickle.dumps(pyscreeze.Box(1, 2, 3, 4))))
        self.assertEqual((1, 2, 3), pyscreeze.RGB(1, 2, 3))
        for name in ("locate", "locateAll", "locateOnScreen", "locateAllOnScreen", "locateCenterOnScreen", "center",
                     "pixel", "pixelMatchesColor", "screenshot", "Box", "Point", "RGB", "ImageNotFoundException",
                     "USE_IMAGE_NOT_FOUND_EXCEPTION", "GRAYSCALE_DEFAULT"):
            self.assertTrue(hasattr(pyscreeze, name), name)


if __name__ == "__main__":
    unittest.main()
