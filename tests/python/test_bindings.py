"""The Python package over the shared library named by IMGSEEK_LIBRARY."""

import ctypes
import math
import os
import pathlib
import struct
import tempfile
import unittest
from unittest import mock

import imgseek
from imgseek import _library, _search

import image_fixtures as fx

WIDTH, HEIGHT = 64, 48
SOURCE_PIXELS = fx.textured(WIDTH, HEIGHT, 7)
SOURCE = fx.png(SOURCE_PIXELS, WIDTH, HEIGHT)
# A 12 x 10 crop at (17, 9): a copy, so it scores 1.0 there.
TEMPLATE = fx.png(fx.crop(SOURCE_PIXELS, WIDTH, 17, 9, 12, 10), 12, 10)
UNRELATED = fx.png(fx.textured(12, 10, 99), 12, 10)


class FakePilImage:
    """Anything with save(file, format=...) stands for a PIL image."""

    def __init__(self, data):
        self.data = data
        self.formats = []

    def save(self, file, format=None):
        self.formats.append(format)
        file.write(self.data)


class VersionTest(unittest.TestCase):
    def test_version_is_the_loaded_librarys(self):
        self.assertEqual(imgseek.__version__, os.environ["IMGSEEK_VERSION"])


class LocateTest(unittest.TestCase):
    def test_copy_is_found_with_its_size_and_centre(self):
        hit = imgseek.locate(TEMPLATE, SOURCE)
        self.assertEqual(hit, imgseek.Match(17, 9, 12, 10, 1.0))
        self.assertEqual(hit.center, (23, 14))

    def test_a_match_unpacks_like_a_box(self):
        hit = imgseek.locate(TEMPLATE, SOURCE)
        left, top, width, height = hit
        self.assertEqual((left, top, width, height), (17, 9, 12, 10))
        self.assertEqual((hit.left, hit.top, hit.x, hit.y, hit[2], hit[3]), (17, 9, 17, 9, 12, 10))
        self.assertEqual((hit.score, hit.scale, len(hit)), (1.0, 1.0, 4))
        self.assertNotEqual(hit, imgseek.Match(17, 9, 12, 10, 0.5))

    def test_region_searches_there_and_keeps_source_coordinates(self):
        self.assertEqual(imgseek.locate(TEMPLATE, SOURCE, region=(10, 5, 30, 20)), imgseek.Match(17, 9, 12, 10, 1.0))
        self.assertIsNone(imgseek.locate(TEMPLATE, SOURCE, region=(30, 20, 30, 25), confidence=0.99))
        self.assertEqual(imgseek.locate(TEMPLATE, SOURCE, threads=1), imgseek.Match(17, 9, 12, 10, 1.0))

    def test_nothing_reaching_confidence_is_none(self):
        self.assertIsNone(imgseek.locate(UNRELATED, SOURCE, confidence=0.99))
        self.assertEqual(imgseek.locate_all(UNRELATED, SOURCE, confidence=0.99), [])

    def test_all_matches_come_best_first_and_limit_keeps_the_best(self):
        matches = imgseek.locate_all(TEMPLATE, SOURCE, confidence=-1.0)
        self.assertGreater(len(matches), 1)
        self.assertEqual(matches[0], imgseek.Match(17, 9, 12, 10, 1.0))
        scores = [m.score for m in matches]
        self.assertEqual(scores, sorted(scores, reverse=True))
        self.assertEqual(imgseek.locate_all(TEMPLATE, SOURCE, confidence=-1.0, limit=3), matches[:3])

    def test_every_kind_of_input_gives_the_same_answer(self):
        with tempfile.TemporaryDirectory() as tmp:
            source_path = os.path.join(tmp, "source.png")
            with open(source_path, "wb") as f:
                f.write(SOURCE)
            fake = FakePilImage(TEMPLATE)
            cases = [
                ("str path", source_path, TEMPLATE),
                ("pathlib path", pathlib.Path(source_path), TEMPLATE),
                ("bytearray", bytearray(SOURCE), TEMPLATE),
                ("memoryview", memoryview(SOURCE), TEMPLATE),
                ("object with save()", SOURCE, fake),
            ]
            for name, source, template in cases:
                with self.subTest(name):
                    self.assertEqual(imgseek.locate(template, source), imgseek.Match(17, 9, 12, 10, 1.0))
            self.assertEqual(fake.formats, ["PNG"])


class ErrorTest(unittest.TestCase):
    def test_unusable_inputs_raise_with_a_clear_text(self):
        big = fx.png(fx.textured(90, 40, 3), 90, 40)
        small = fx.png(fx.textured(64, 64, 4), 64, 64)
        cases = [
            ("missing file", ("no-such-file.png", SOURCE), "cannot read template 'no-such-file.png': No such file"),
            ("not an image", (TEMPLATE, b"this is not an image"), "the source image is not an image this library can decode"),
            ("empty", (b"", SOURCE), "the template image is empty"),
            ("template larger", (big, small),
             "the template image (90 x 40) is larger than the source image (64 x 64)"),
        ]
        for name, args, message in cases:
            with self.subTest(name):
                with self.assertRaises(imgseek.ImageError) as caught:
                    imgseek.locate(*args)
                self.assertIn(message, str(caught.exception))

    def test_bad_arguments_raise_type_or_value_errors(self):
        cases = [
            ({"confidence": math.nan}, ValueError), ({"confidence": math.inf}, ValueError),
            ({"confidence": "0.9"}, TypeError),
            ({"confidence": None}, TypeError), ({"confidence": True}, TypeError),
            ({"limit": -1}, ValueError), ({"limit": 0}, ValueError), ({"limit": "x"}, TypeError),
            ({"limit": 2.5}, TypeError), ({"region": (0, 0, 10)}, TypeError), ({"region": (0, 0, 0, 5)}, ValueError),
            ({"region": "0,0,5,5"}, TypeError), ({"threads": -1}, ValueError), ({"threads": 1.0}, TypeError),
        ]
        for keywords, error in cases:
            with self.subTest(**{k: repr(v) for k, v in keywords.items()}):
                with self.assertRaises(error):
                    imgseek.locate_all(TEMPLATE, SOURCE, **keywords)
        with self.assertRaises(TypeError):
            imgseek.locate(12345, SOURCE)

    def test_each_failing_status_has_its_exception(self):
        big = fx.png(fx.textured(90, 40, 3), 90, 40)
        small = fx.png(fx.textured(64, 64, 4), 64, 64)
        with self.assertRaises(imgseek.UndecodableImageError) as caught:
            imgseek.locate(b"BM" + bytes(60), SOURCE)
        self.assertTrue(caught.exception.reason)
        with self.assertRaises(imgseek.TemplateLargerError) as caught:
            imgseek.locate(big, small)
        self.assertEqual(((90, 40), (64, 64)), (caught.exception.template_size, caught.exception.source_size))
        huge = fx.png(bytes(1), 1, 1)[:16] + struct.pack(">II", 30000, 30000) + fx.png(bytes(1), 1, 1)[24:]
        with self.assertRaises(imgseek.ImageTooLargeError) as caught:
            imgseek.locate(TEMPLATE, huge)
        self.assertIn("ceiling", str(caught.exception))
        for error in (imgseek.UndecodableImageError, imgseek.ImageTooLargeError, imgseek.TemplateLargerError):
            self.assertTrue(issubclass(error, imgseek.ImageError))

    def test_missing_library_names_every_place_tried(self):
        with mock.patch.dict(os.environ, {}, clear=False):
            os.environ.pop("IMGSEEK_LIBRARY", None)
            with mock.patch.object(_library, "_installed_candidates", return_value=["/nowhere/libimgseek.so.1"]), \
                    mock.patch.object(_library, "_loader_candidates", return_value=["libimgseek-missing.so.9"]):
                with self.assertRaises(imgseek.LibraryNotFoundError) as caught:
                    _library.find_library()
        text = str(caught.exception)
        self.assertIn("/nowhere/libimgseek.so.1 (not there)", text)
        self.assertIn("libimgseek-missing.so.9 through the system loader", text)
        self.assertIn("IMGSEEK_LIBRARY", text)

    def test_a_wrong_explicit_path_is_reported_and_not_bypassed(self):
        with mock.patch.dict(os.environ, {"IMGSEEK_LIBRARY": "/nowhere/libimgseek.so.1"}):
            with self.assertRaises(imgseek.LibraryNotFoundError) as caught:
                _library.find_library()
        self.assertIn("IMGSEEK_LIBRARY=/nowhere/libimgseek.so.1", str(caught.exception))


class EdgesTest(unittest.TestCase):
    def test_edge_map_is_a_bmp_of_the_image_size(self):
        bmp = imgseek.edges(SOURCE, 50, 150)
        self.assertEqual(bmp[:2], b"BM")
        self.assertEqual(struct.unpack_from("<I", bmp, 2)[0], len(bmp))
        width, height, pixels = fx.bmp_pixels(bmp)
        self.assertEqual((width, height), (WIDTH, HEIGHT))
        self.assertLessEqual(set(pixels), {0, 255})

    def test_threshold_order_does_not_matter(self):
        self.assertEqual(imgseek.edges(SOURCE, 150, 50), imgseek.edges(SOURCE, 50, 150))

    def test_the_edge_map_is_the_original_functions_file(self):
        lib = _library.load_library()
        length = ctypes.c_int32(0)
        block = lib.GetCannyBmp(SOURCE, len(SOURCE), 40.0, 120.0, ctypes.byref(length))
        original = ctypes.string_at(block, length.value)
        lib.FreeMemory(block)
        self.assertEqual(original, imgseek.edges(SOURCE, 40, 120))

    def test_replicated_border_and_pixels(self):
        flat = fx.png(bytes([200]) * (40 * 30), 40, 30)
        width, height, pixels = fx.bmp_pixels(imgseek.edges(flat, border="replicate"))
        self.assertEqual(((width, height), set(pixels)), ((40, 30), {0}))
        self.assertIn(255, fx.bmp_pixels(imgseek.edges(flat))[2], "the zero border frames a flat bright image")
        with self.assertRaises(ValueError):
            imgseek.edges(flat, border="mirror")

    def test_bad_inputs_raise(self):
        with self.assertRaises(imgseek.ImageError):
            imgseek.edges(b"not an image")
        with self.assertRaises(ValueError):
            imgseek.edges(SOURCE, math.nan, 100)


class ThreadsTest(unittest.TestCase):
    @unittest.skipUnless(os.path.isdir("/proc/self/task") and hasattr(os, "sched_getaffinity"), "Linux's /proc")
    def test_any_thread_count_is_taken_up_to_the_processors_with_the_same_answer(self):
        pixels = fx.textured(320, 240, 5)
        source = fx.png(pixels, 320, 240)
        template = fx.png(fx.crop(pixels, 320, 150, 120, 16, 12), 16, 12)
        before = len(os.listdir("/proc/self/task"))
        processors = len(os.sched_getaffinity(0))
        expected = imgseek.locate_all(template, source, confidence=0.3, threads=1)
        self.assertTrue(expected)
        for threads in (100, 10000, 2**31 - 1):
            self.assertEqual(imgseek.locate_all(template, source, confidence=0.3, threads=threads), expected, threads)
            self.assertLessEqual(len(os.listdir("/proc/self/task")), before + processors, threads)


class OwnershipTest(unittest.TestCase):
    def test_every_result_block_goes_back_through_free_memory_once(self):
        real = _library.load_library()
        returned, freed = [], []

        def address(block):
            return ctypes.cast(block, ctypes.c_void_p).value

        class CountingLibrary:
            def __getattr__(self, name):
                return getattr(real, name)

            def MatchTemplateBytes(self, *args):
                block = real.MatchTemplateBytes(*args)
                if block:
                    returned.append(block)
                return block

            def imgseek_search(self, *args):
                status = real.imgseek_search(*args)
                block = address(args[3]._obj)  # the matches out-parameter, passed by reference
                if block:
                    returned.append(block)
                return status

            def imgseek_edges(self, *args):
                status = real.imgseek_edges(*args)
                block = address(args[2]._obj)  # the pixels out-parameter
                if block:
                    returned.append(block)
                return status

            def FreeMemory(self, block):
                if address(block):
                    freed.append(address(block))
                real.FreeMemory(block)

        with mock.patch.object(_search, "load_library", return_value=CountingLibrary()):
            imgseek.locate_all(TEMPLATE, SOURCE, confidence=0.5)
            imgseek.locate(UNRELATED, SOURCE, confidence=0.99)
            imgseek.edges(SOURCE)
        self.assertGreater(len(returned), 0)
        self.assertEqual(sorted(freed), sorted(returned))


if __name__ == "__main__":
    unittest.main()
