"""The Python package's screen functions on the test script's Xvfb: grab, monitors, the
locate_*_on_screen family and wait, with the library found as the package finds it
(IMGSEEK_LIBRARY and IMGSEEK_SCREEN_LIBRARY name the build's)."""

import os
import subprocess
import sys
import threading
import time
import unittest

import numpy

import imgseek
import screen_pattern as sp

SEED = 33


class ScreenFunctions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sp.paint(SEED)
        listed = imgseek.monitors()
        cls.width = max(m.left + m.width for m in listed)
        cls.height = max(m.top + m.height for m in listed)

    def test_grab_copies_the_pixels_out(self):
        for region in ((0, 0, 1, 1), (13, 7, 120, 90), (self.width - 64, self.height - 48, 64, 48)):
            pixels = imgseek.grab(region=region)
            numpy.testing.assert_array_equal(sp.pattern(*region, SEED), pixels)
            self.assertTrue(pixels.flags.writeable and pixels.flags.c_contiguous)
        first = imgseek.grab(region=(0, 0, 40, 40))
        imgseek.grab(region=(40, 40, 40, 40))
        numpy.testing.assert_array_equal(sp.pattern(0, 0, 40, 40, SEED), first, "a later grab leaves a copy alone")
        self.assertEqual((self.height, self.width, 4), imgseek.grab().shape)

    def test_monitors_and_grabs_of_each(self):
        listed = imgseek.monitors()
        expected = sp.monitors() or [(0, 0, self.width, self.height, None)]
        self.assertEqual([tuple(m) for m in listed], [e[:4] for e in expected])
        self.assertEqual([m.number for m in listed], list(range(1, len(listed) + 1)))
        self.assertTrue(listed[0].primary)
        for m in listed:
            numpy.testing.assert_array_equal(sp.pattern(*m, SEED), imgseek.grab(monitor=m.number))
            inner = (m.left + 5, m.top + 6, 30, 20)
            numpy.testing.assert_array_equal(sp.pattern(*inner, SEED), imgseek.grab(region=inner, monitor=m.number))

    def test_locate_on_screen_in_desktop_coordinates(self):
        left, top = self.width - 200, self.height - 100
        template = sp.png(sp.pattern(left, top, 32, 24, SEED))  # an encoded file, as from disk
        hit = imgseek.locate_on_screen(template)
        self.assertEqual((left, top, 32, 24, 1.0), (*hit, hit.score))
        self.assertEqual((left + 16, top + 12), imgseek.locate_center_on_screen(template))
        self.assertEqual((left, top), tuple(imgseek.locate_on_screen(template, region=(left - 9, top - 9, 60, 50)))[:2])
        # A piece of a grab, as it is (BGRA), is a template too.
        piece = imgseek.grab(region=(left, top, 32, 24))
        self.assertEqual([(left, top)], [(m.left, m.top) for m in imgseek.locate_all_on_screen(piece)])
        for m in imgseek.monitors():
            inside = m.left <= left < m.left + m.width and m.top <= top < m.top + m.height
            hit = imgseek.locate_on_screen(template, monitor=m.number)
            self.assertEqual((left, top) if inside else None, hit and (hit.left, hit.top))

    def test_the_same_answers_as_a_grab_and_a_search(self):
        template = sp.png(sp.pattern(100, 80, 24, 24, SEED))
        expected = imgseek.locate_all(template, imgseek.grab(), channels="BGRA", confidence=0.3, limit=5)
        self.assertEqual(expected, imgseek.locate_all_on_screen(template, confidence=0.3, limit=5))

    def test_arguments_are_checked(self):
        count = len(imgseek.monitors())
        for call, error in ((lambda: imgseek.grab(monitor=count + 1), ValueError),
                            (lambda: imgseek.grab(monitor=-1), TypeError),
                            (lambda: imgseek.grab(monitor=True), TypeError),
                            (lambda: imgseek.grab(region=(0, 0, 0, 5)), ValueError),
                            (lambda: imgseek.grab(region=(-1, 0, 5, 5)), ValueError),
                            (lambda: imgseek.grab(region="all"), TypeError),
                            (lambda: imgseek.locate_on_screen(b"x", channels="RGB"), TypeError),
                            (lambda: imgseek.wait(b"x", interval=0), ValueError),
                            (lambda: imgseek.wait(b"x", timeout=-1), ValueError)):
            with self.assertRaises(error):
                call()

    def test_wait_returns_the_match_or_none(self):
        coming = sp.png(sp.pattern(60, 50, 30, 30, SEED + 1))
        timer = threading.Timer(0.4, sp.paint, args=(SEED + 1,))
        timer.start()
        try:
            hit = imgseek.wait(coming, timeout=30, interval=0.05)
        finally:
            timer.join()
        self.assertEqual((60, 50), (hit.left, hit.top))
        timer = threading.Timer(0.4, sp.paint, args=(SEED,))
        timer.start()
        try:
            self.assertTrue(imgseek.wait(coming, timeout=30, interval=0.05, gone=True))
        finally:
            timer.join()
        started = time.monotonic()
        self.assertIsNone(imgseek.wait(coming, timeout=0.3, interval=0.1))
        self.assertGreaterEqual(time.monotonic() - started, 0.2)

    def test_threads_share_the_one_connection(self):
        answers = []

        def look():
            answers.append(tuple(imgseek.grab(region=(5, 5, 64, 64)).ravel()[:64]))

        threads = [threading.Thread(target=look) for _ in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(8, len(answers))
        self.assertEqual(1, len(set(answers)))

    def test_without_x_the_error_names_what_is_needed(self):
        env = dict(os.environ, WAYLAND_DISPLAY="wayland-0")
        env.pop("DISPLAY")
        code = "import imgseek\ntry:\n imgseek.grab()\nexcept imgseek.ScreenUnavailableError as e:\n print(e.reason)\n"
        done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
        self.assertEqual(0, done.returncode, done.stderr)
        self.assertIn("XWayland", done.stdout)


if __name__ == "__main__":
    unittest.main()
