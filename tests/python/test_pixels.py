"""PIL images and numpy arrays go in as their pixels: every mode and layout gives the answer of
the same picture as a PNG file, without re-encoding, and modes without an 8-bit form are refused
or converted with a clear error."""

import unittest
from unittest import mock

import imgseek
from imgseek import _inputs

import image_fixtures as fx

try:
    import numpy
except ImportError:  # Debian: python3-numpy
    numpy = None
try:
    from PIL import Image
except ImportError:  # Debian: python3-pil
    Image = None

WIDTH, HEIGHT = 80, 60
GREY = fx.textured(WIDTH, HEIGHT, 11)
RGB = b"".join(bytes((g, (g * 7) % 256, (255 - g))) for g in GREY)
TEMPLATE_BOX = (23, 17, 14, 11)


def crop_rgb(pixels, x, y, w, h):
    return b"".join(pixels[((y + r) * WIDTH + x) * 3:((y + r) * WIDTH + x + w) * 3] for r in range(h))


SOURCE_PNG = fx.png(RGB, WIDTH, HEIGHT, 3)
TEMPLATE_PNG = fx.png(crop_rgb(RGB, *TEMPLATE_BOX), TEMPLATE_BOX[2], TEMPLATE_BOX[3], 3)


class Reference(unittest.TestCase):
    def expected(self, confidence=0.5):
        return imgseek.locate_all(TEMPLATE_PNG, SOURCE_PNG, confidence=confidence)


@unittest.skipIf(Image is None, "PIL is not installed")
class PilTest(Reference):
    def picture(self, mode):
        return Image.frombytes("RGB", (WIDTH, HEIGHT), RGB).convert(mode)

    def test_pil_modes_give_the_files_answer_without_encoding(self):
        expected = self.expected()
        self.assertTrue(expected)
        template = Image.frombytes("RGB", TEMPLATE_BOX[2:], crop_rgb(RGB, *TEMPLATE_BOX))
        for mode in ("RGB", "RGBA", "RGBX"):
            with self.subTest(mode=mode), mock.patch.object(Image.Image, "save", side_effect=AssertionError("encoded")):
                self.assertEqual(expected, imgseek.locate_all(template.convert(mode), self.picture(mode), confidence=0.5))
        # Grey: the same grey pixels as the decoder's luminance of the colour file.
        grey = Image.frombytes("L", (WIDTH, HEIGHT), bytes(fx.luma(RGB)))
        self.assertEqual(expected, imgseek.locate_all(TEMPLATE_PNG, grey, confidence=0.5))

    def test_modes_without_an_8_bit_form_are_converted_or_refused(self):
        for mode in ("1", "P", "LA", "CMYK", "YCbCr"):
            with self.subTest(mode=mode):
                self.assertIsInstance(imgseek.locate_all(TEMPLATE_PNG, self.picture(mode), confidence=-1.0), list)
        for mode in ("I", "F", "I;16"):
            with self.subTest(mode=mode):
                image = Image.new(mode, (WIDTH, HEIGHT))
                with self.assertRaises(imgseek.ImageError) as caught:
                    imgseek.locate(TEMPLATE_PNG, image)
                self.assertIn(repr(mode), str(caught.exception))

    def test_edges_of_a_pil_image_are_the_files(self):
        self.assertEqual(imgseek.edges(SOURCE_PNG), imgseek.edges(self.picture("RGB")))


@unittest.skipIf(numpy is None, "numpy is not installed")
class ArrayTest(Reference):
    def arrays(self):
        rgb = numpy.frombuffer(RGB, dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        x, y, w, h = TEMPLATE_BOX
        return rgb, rgb[y:y + h, x:x + w]

    def test_arrays_in_every_channel_order_and_layout(self):
        expected = self.expected()
        rgb, tpl = self.arrays()
        bgr, tpl_bgr = rgb[:, :, ::-1], tpl[:, :, ::-1]
        alpha = numpy.full((HEIGHT, WIDTH, 1), 255, dtype=numpy.uint8)
        bgra = numpy.ascontiguousarray(numpy.concatenate([bgr, alpha], axis=2))
        cases = [
            ("RGB, C-contiguous", numpy.ascontiguousarray(rgb), numpy.ascontiguousarray(tpl), None),
            ("BGR", numpy.ascontiguousarray(bgr), numpy.ascontiguousarray(tpl_bgr), "BGR"),
            ("BGRA screen grab", bgra, numpy.ascontiguousarray(tpl_bgr), "BGRA"),
            ("a view with row padding", numpy.pad(rgb, ((0, 0), (0, 5), (0, 0)))[:, :WIDTH], tpl, None),
            ("rows bottom-up (negative stride)", numpy.ascontiguousarray(rgb[::-1])[::-1], tpl, None),
            ("channels not packed (copied)", numpy.asfortranarray(rgb), tpl, None),
        ]
        for name, source, template, channels in cases:
            with self.subTest(name):
                self.assertEqual(expected, imgseek.locate_all(template, source, confidence=0.5, channels=channels))
        grey = numpy.frombuffer(bytes(fx.luma(RGB)), dtype=numpy.uint8).reshape(HEIGHT, WIDTH)
        self.assertEqual(expected, imgseek.locate_all(TEMPLATE_PNG, grey, confidence=0.5))

    def test_a_contiguous_array_is_not_copied(self):
        rgb, _ = self.arrays()
        source = numpy.ascontiguousarray(rgb)
        given = _inputs.read_input(source, "source")
        self.assertEqual(given.image.data, source.__array_interface__["data"][0])

    def test_bad_arrays_are_refused(self):
        cases = [
            (numpy.zeros((10, 10), dtype=numpy.float32), TypeError),
            (numpy.zeros((10, 10, 2), dtype=numpy.uint8), ValueError),
            (numpy.zeros((10,), dtype=numpy.uint8), ValueError),
            (numpy.zeros((0, 10), dtype=numpy.uint8), imgseek.ImageError),
        ]
        for array, error in cases:
            with self.subTest(shape=array.shape, dtype=str(array.dtype)):
                with self.assertRaises(error):
                    imgseek.locate(TEMPLATE_PNG, array)
        with self.assertRaises(ValueError):
            imgseek.locate(TEMPLATE_PNG, numpy.zeros((10, 10, 3), dtype=numpy.uint8), channels="ARGB")

    def test_edges_array(self):
        pixels = imgseek.edges_array(SOURCE_PNG, 50, 150)
        width, height, bmp_pixels = fx.bmp_pixels(imgseek.edges(SOURCE_PNG, 50, 150))
        self.assertEqual((pixels.shape, pixels.dtype.name), ((HEIGHT, WIDTH), "uint8"))
        self.assertEqual(bytes(bmp_pixels), pixels.tobytes())


if __name__ == "__main__":
    unittest.main()


@unittest.skipIf(numpy is None or Image is None, "numpy and PIL are needed")
class ModesTest(unittest.TestCase):
    def test_colour_tells_hues_apart_that_grey_cannot(self):
        # A yellow "button" on blue, and the same shape red on black in the source: grey
        # correlation calls them equal, colour does not.
        shape = numpy.zeros((12, 20), dtype=bool)
        shape[3:9, 4:16] = True
        def button(fg, bg):
            out = numpy.empty((12, 20, 3), dtype=numpy.uint8)
            out[:] = bg
            out[shape] = fg
            out[0, 0] = (bg[0] // 2, bg[1] // 2, bg[2] // 2)  # not flat in any channel
            return out
        template = button((230, 220, 20), (20, 40, 200))
        source = numpy.zeros((40, 60, 3), dtype=numpy.uint8)
        source[10:22, 30:50] = button((220, 30, 20), (0, 0, 0))
        grey = imgseek.locate(template, source, confidence=-1.0)
        colour = imgseek.locate(template, source, confidence=-1.0, grayscale=False)
        self.assertEqual((grey.left, grey.top), (30, 10))
        self.assertGreater(grey.score, colour.score + 0.1)

    def test_alpha_mask_ignores_the_transparent_corners(self):
        rgb = numpy.frombuffer(RGB, dtype=numpy.uint8).reshape(HEIGHT, WIDTH, 3)
        x, y, w, h = TEMPLATE_BOX
        sprite = numpy.zeros((h, w, 4), dtype=numpy.uint8)
        sprite[:, :, :3] = rgb[y:y + h, x:x + w]
        sprite[:, :, 3] = 255
        sprite[:3, :3] = (0, 0, 0, 0)  # transparent corner stored black
        unmasked = imgseek.locate(sprite, rgb, confidence=-1.0)
        masked = imgseek.locate(sprite, rgb, confidence=-1.0, mask=True)
        self.assertEqual((masked.left, masked.top, masked.score), (x, y, 1.0))
        self.assertLess(unmasked.score, 1.0)
        image_mask = (sprite[:, :, 3] >= 128).astype(numpy.uint8)
        self.assertEqual(masked, imgseek.locate(sprite[:, :, :3], rgb, confidence=-1.0, mask=image_mask))

    def test_scales_find_a_hidpi_copy(self):
        big = Image.frombytes("RGB", (WIDTH, HEIGHT), RGB).resize((WIDTH * 5 // 4, HEIGHT * 5 // 4))
        hit = imgseek.locate(TEMPLATE_PNG, big, confidence=0.7, scales=[1.0, 1.25, 1.5])
        self.assertIsNotNone(hit)
        self.assertEqual(hit.scale, 1.25)
        self.assertEqual((hit.width, hit.height), (round(TEMPLATE_BOX[2] * 1.25), round(TEMPLATE_BOX[3] * 1.25)))

    def test_bad_mode_arguments(self):
        for keywords, error in (({"grayscale": "no"}, TypeError), ({"scales": [0.05]}, ValueError),
                                ({"scales": []}, ValueError), ({"scales": "1.5"}, TypeError),
                                ({"scales": [float("nan")]}, ValueError)):
            with self.subTest(**{k: repr(v) for k, v in keywords.items()}):
                with self.assertRaises(error):
                    imgseek.locate(TEMPLATE_PNG, SOURCE_PNG, **keywords)
