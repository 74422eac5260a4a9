"""imgseek.pyscreeze's screen functions on the test script's Xvfb: screenshot, pixel,
pixelMatchesColor and the locate*OnScreen family, against the painted pattern."""

import os
import tempfile
import time
import unittest

import numpy
from PIL import Image

import imgseek.pyscreeze as pyscreeze
import screen_pattern as sp

SEED = 41


class PyscreezeOnScreen(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sp.paint(SEED)

    def setUp(self):
        pyscreeze.USE_IMAGE_NOT_FOUND_EXCEPTION = False

    def rgb(self, left, top, width, height):
        return sp.pattern(left, top, width, height, SEED)[:, :, 2::-1]

    def test_screenshot_is_rgb_and_saved_when_named(self):
        shot = pyscreeze.screenshot(region=(13, 7, 50, 30))
        self.assertEqual(("RGB", (50, 30)), (shot.mode, shot.size))
        numpy.testing.assert_array_equal(self.rgb(13, 7, 50, 30), numpy.asarray(shot))
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "shot.png")
            saved = pyscreeze.screenshot(path, region=(0, 0, 20, 10))
            numpy.testing.assert_array_equal(numpy.asarray(saved), numpy.asarray(Image.open(path).convert("RGB")))
        whole = pyscreeze.screenshot()
        self.assertEqual("RGB", whole.mode)

    def test_pixel_and_its_colour(self):
        red, green, blue = (int(v) for v in self.rgb(100, 50, 1, 1)[0, 0])
        self.assertEqual(pyscreeze.RGB(red, green, blue), pyscreeze.pixel(100, 50))
        self.assertTrue(pyscreeze.pixelMatchesColor(100, 50, (red, green, blue)))
        self.assertTrue(pyscreeze.pixelMatchesColor(100, 50, (red, green, blue, 255)))
        near = (min(red + 3, 255), green, blue)
        self.assertEqual(near == (red, green, blue), pyscreeze.pixelMatchesColor(100, 50, near))
        self.assertTrue(pyscreeze.pixelMatchesColor(100, 50, near, tolerance=3))

    def test_locate_on_screen_and_its_centre(self):
        needle = Image.fromarray(numpy.ascontiguousarray(self.rgb(200, 120, 24, 16)), "RGB")
        box = pyscreeze.locateOnScreen(needle)
        self.assertEqual(pyscreeze.Box(200, 120, 24, 16), box)
        self.assertEqual(pyscreeze.Point(212, 128), pyscreeze.locateCenterOnScreen(needle))
        self.assertEqual([box], list(pyscreeze.locateAllOnScreen(needle)))
        bgr = numpy.ascontiguousarray(sp.pattern(200, 120, 24, 16, SEED)[:, :, :3])
        self.assertEqual(box, pyscreeze.locateOnScreen(bgr, grayscale=False))

    def test_a_miss_waits_min_search_time(self):
        other = numpy.frombuffer(bytes(range(256)) * 2, dtype=numpy.uint8).reshape(16, 32)
        start = time.monotonic()
        self.assertIsNone(pyscreeze.locateOnScreen(other, minSearchTime=0.3))
        self.assertGreaterEqual(time.monotonic() - start, 0.3)
        self.assertIsNone(pyscreeze.locateCenterOnScreen(other))
        pyscreeze.USE_IMAGE_NOT_FOUND_EXCEPTION = True
        with self.assertRaises(pyscreeze.ImageNotFoundException):
            pyscreeze.locateOnScreen(other)


if __name__ == "__main__":
    unittest.main()
