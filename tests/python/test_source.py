"""imgseek.Source over the shared library named by IMGSEEK_LIBRARY: its answers are locate's and
locate_all's, for one template or many, and a closed Source refuses to search."""

import threading
import unittest

import imgseek

import image_fixtures as fx

WIDTH, HEIGHT = 64, 48
SOURCE_PIXELS = fx.textured(WIDTH, HEIGHT, 7)
SOURCE = fx.png(SOURCE_PIXELS, WIDTH, HEIGHT)
TEMPLATES = [fx.png(fx.crop(SOURCE_PIXELS, WIDTH, x, y, w, h), w, h)
             for x, y, w, h in ((17, 9, 12, 10), (40, 30, 8, 8), (17, 9, 12, 10), (2, 2, 20, 14))]
UNRELATED = fx.png(fx.textured(12, 10, 99), 12, 10)
LARGER = fx.png(fx.textured(80, 10, 3), 80, 10)

KEYWORDS = [
    {},
    {"confidence": 0.3, "limit": 3},
    {"confidence": -1.0},
    {"region": (10, 5, 40, 30)},
    {"grayscale": False, "confidence": 0.5},
    {"scales": [0.8, 1.0, 1.25], "confidence": 0.6},
]


class SourceTest(unittest.TestCase):
    def test_answers_are_locate_alls_for_every_option(self):
        templates = TEMPLATES + [UNRELATED]
        with imgseek.Source(SOURCE) as source:
            for kw in KEYWORDS:
                with self.subTest(**{k: str(v) for k, v in kw.items()}):
                    expected = [imgseek.locate_all(t, SOURCE, **kw) for t in templates]
                    self.assertEqual([source.locate_all(t, **kw) for t in templates], expected)
                    self.assertEqual(source.locate_many(templates, **kw), expected)
                    best = dict(kw)
                    best.pop("limit", None)
                    self.assertEqual(source.locate(templates[0], **best), imgseek.locate(templates[0], SOURCE, **best))
            self.assertEqual(source.locate_many([]), [])
            self.assertIsNone(source.locate(UNRELATED))

    def test_a_template_that_fails_raises_its_error(self):
        with imgseek.Source(SOURCE) as source:
            with self.assertRaises(imgseek.TemplateLargerError):
                source.locate(LARGER)
            with self.assertRaises(imgseek.TemplateLargerError):
                source.locate_many([TEMPLATES[0], LARGER])
            with self.assertRaises(imgseek.UndecodableImageError):
                source.locate_many([TEMPLATES[0], b"not an image at all"])
            with self.assertRaises(TypeError):
                source.locate_many("icon.png")

    def test_the_source_is_the_images_at_opening(self):
        pixels = bytearray(SOURCE)
        source = imgseek.Source(bytes(pixels))
        expected = source.locate_all(TEMPLATES[0])
        self.assertEqual(expected, imgseek.locate_all(TEMPLATES[0], SOURCE))
        source.close()

    def test_a_closed_source_refuses_to_search(self):
        source = imgseek.Source(SOURCE)
        source.close()
        source.close()
        for call in (lambda: source.locate(TEMPLATES[0]), lambda: source.locate_all(TEMPLATES[0]),
                     lambda: source.locate_many(TEMPLATES)):
            with self.assertRaises(ValueError):
                call()
        with self.assertRaises(ValueError):
            with source:
                pass

    def test_a_bad_source_raises_as_locate_does(self):
        with self.assertRaises(imgseek.UndecodableImageError):
            imgseek.Source(b"not an image at all")

    def test_threads_share_one_source(self):
        expected = [imgseek.locate_all(t, SOURCE, grayscale=False) for t in TEMPLATES]
        got, errors = [], []
        with imgseek.Source(SOURCE) as source:
            def run():
                try:
                    got.append(source.locate_many(TEMPLATES, grayscale=False))
                except Exception as error:  # reported below
                    errors.append(error)
            threads = [threading.Thread(target=run) for _ in range(4)]
            for t in threads:
                t.start()
            for t in threads:
                t.join()
        self.assertEqual(errors, [])
        self.assertEqual(got, [expected] * 4)


if __name__ == "__main__":
    unittest.main()
