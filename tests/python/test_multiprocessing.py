"""Searches in a multiprocessing.Pool, with the fork start method (Linux's default: the children
inherit a parent that has already called the library) and with spawn."""

import multiprocessing
import unittest

import imgseek

import image_fixtures as fx

WIDTH, HEIGHT = 400, 300
PIXELS = fx.textured(WIDTH, HEIGHT, 5)
SOURCE = fx.png(PIXELS, WIDTH, HEIGHT)
TEMPLATE = fx.png(fx.crop(PIXELS, WIDTH, 150, 100, 24, 20), 24, 20)


def search(_):
    return [tuple(m) for m in imgseek.locate_all(TEMPLATE, SOURCE, confidence=0.5)]


class PoolTest(unittest.TestCase):
    def run_pool(self, method):
        expected = search(0)  # the parent's threads are running from here on
        self.assertTrue(expected)
        context = multiprocessing.get_context(method)
        with context.Pool(4) as pool:
            # A hang fails the test instead of holding it.
            answers = pool.map_async(search, range(8)).get(timeout=120)
        self.assertEqual([expected] * 8, answers)
        self.assertEqual(expected, search(0), "the parent goes on")

    def test_fork(self):
        self.run_pool("fork")

    def test_spawn(self):
        self.run_pool("spawn")


if __name__ == "__main__":
    unittest.main()
