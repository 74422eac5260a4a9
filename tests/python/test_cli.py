"""The command-line tool: output, exit statuses (0 found, 1 nothing found, 2 error) and messages.
IMGSEEK_TOOL names the tool, IMGSEEK_MAKE_SAMPLES the sample generator, IMGSEEK_SAMPLES the
bundled samples."""

import json
import os
import resource
import struct
import subprocess
import tempfile
import unittest

import image_fixtures as fx

TOOL = os.environ["IMGSEEK_TOOL"]

WIDTH, HEIGHT = 64, 48
SOURCE_PIXELS = fx.textured(WIDTH, HEIGHT, 7)
GREEN = (0, 230, 0)  # the frame colour of rank 1


def run(*args, stdin=b"", env=None, file_size_limit=None):
    """The tool's exit status, standard output and standard error; file_size_limit (bytes) runs
    it under that limit on the files it writes, as ulimit -f does."""
    limit = None
    if file_size_limit is not None:
        limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
    done = subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=120, env=env,
                          preexec_fn=limit)
    return done.returncode, done.stdout, done.stderr.decode()


def bmp_header(width, height, padding=0):
    """A 24-bit BMP's headers for width x height, and `padding` zero bytes after them."""
    return (b"BM" + struct.pack("<IHHI", 54 + padding, 0, 0, 54)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, 0, 0, 0, 0, 0) + bytes(padding))


class Files:
    """Fixture files in a temporary directory; tests run with it as the working directory."""

    def __enter__(self):
        self._tmp = tempfile.TemporaryDirectory()
        self._cwd = os.getcwd()
        os.chdir(self._tmp.name)
        self.write("a.png", fx.png(SOURCE_PIXELS, WIDTH, HEIGHT))
        self.write("b.png", fx.png(fx.crop(SOURCE_PIXELS, WIDTH, 17, 9, 12, 10), 12, 10))
        self.write("other.png", fx.png(fx.textured(12, 10, 99), 12, 10))
        self.write("small.png", fx.png(fx.textured(64, 64, 4), 64, 64))
        self.write("big.png", fx.png(fx.textured(90, 40, 3), 90, 40))
        self.write("notimage.png", b"This is a short English sentence, not an image.")
        self.write("empty.png", b"")
        os.mkdir("folder")
        return self

    def __exit__(self, *exc):
        os.chdir(self._cwd)
        self._tmp.cleanup()

    @staticmethod
    def write(name, data):
        with open(name, "wb") as f:
            f.write(data)

    @staticmethod
    def read(name):
        with open(name, "rb") as f:
            return f.read()


class MatchTest(unittest.TestCase):
    def test_found_prints_the_library_text_and_exits_0(self):
        with Files():
            self.assertEqual(run("match", "a.png", "b.png"), (0, b"17,9,1.0000\n", ""))

    def test_nothing_found_exits_1_with_a_note_on_stderr(self):
        with Files():
            code, out, err = run("match", "a.png", "other.png", "--threshold", "0.99")
            self.assertEqual((code, out), (1, b""))
            self.assertIn("scores 0.99 or more", err)
            self.assertRegex(err, r"\(best 0\.\d{4} at \d+,\d+\)")
            self.assertEqual(run("match", "a.png", "other.png", "--threshold=0.99", "--format", "json")[:2],
                             (1, b"[]\n"))

    def test_json_and_limit(self):
        with Files():
            code, out, _ = run("match", "a.png", "b.png", "--threshold", "-1", "--format", "json")
            hits = json.loads(out)
            self.assertEqual(code, 0)
            self.assertGreater(len(hits), 2)
            self.assertEqual(hits[0], {"x": 17, "y": 9, "width": 12, "height": 10, "score": 1.0})
            code, out, _ = run("match", "a.png", "b.png", "--threshold", "-1", "--limit", "2")
            text = out.decode().strip()
            self.assertEqual(text.count("|"), 1)
            self.assertTrue(text.startswith("17,9,1.0000|"))

    def test_several_templates_name_each_before_its_hits(self):
        with Files() as files:
            files.write("c.png", fx.png(fx.crop(SOURCE_PIXELS, WIDTH, 40, 30, 8, 8), 8, 8))
            code, out, err = run("match", "a.png", "b.png", "other.png", "c.png", "b.png")
            self.assertEqual((code, out), (0, b"b.png: 17,9,1.0000\nother.png:\nc.png: 40,30,1.0000\n"
                                              b"b.png: 17,9,1.0000\n"))
            self.assertIn("no placement of 'other.png' in 'a.png'", err)
            # Each template answers as it does alone, with every option.
            for options in ([], ["--threshold", "-1", "--limit", "3"], ["--color", "--threshold", "0.5"],
                            ["--region", "10,5,40,30"], ["--scales", "0.8,1,1.25", "--threshold", "0.6"]):
                alone = [run("match", "a.png", name, *options)[1].decode().strip() for name in ("b.png", "c.png")]
                code, out, _ = run("match", "a.png", "b.png", "c.png", *options)
                lines = "".join("%s:%s\n" % (name, " " + a if a else "") for name, a in zip(("b.png", "c.png"), alone))
                self.assertEqual(out.decode(), lines, options)
            code, out, _ = run("match", "a.png", "b.png", "c.png", "--format", "json")
            self.assertEqual(json.loads(out), [
                {"template": "b.png", "x": 17, "y": 9, "width": 12, "height": 10, "score": 1.0},
                {"template": "c.png", "x": 40, "y": 30, "width": 8, "height": 8, "score": 1.0}])
            self.assertEqual(run("match", "a.png", "other.png", "other.png", "--threshold", "0.99")[:2],
                             (1, b"other.png:\nother.png:\n"))
            self.assertEqual(run("match", "a.png", "other.png", "other.png", "--format", "json")[:2], (1, b"[]\n"))
            self.assertEqual(run("match", "-", "b.png", "c.png", stdin=files.read("a.png"))[:2],
                             (0, b"b.png: 17,9,1.0000\nc.png: 40,30,1.0000\n"))
            self.assertEqual(run("match", "a.png", "-", "c.png", stdin=files.read("b.png"))[:2],
                             (0, b"-: 17,9,1.0000\nc.png: 40,30,1.0000\n"))

    def test_a_template_that_fails_ends_a_run_of_several(self):
        with Files():
            for names, message in ((["b.png", "big.png"], "template 'big.png' (90 x 40) is larger than source"),
                                   (["notimage.png", "b.png"], "'notimage.png' is not an image"),
                                   (["b.png", "missing.png"], "cannot read 'missing.png'")):
                code, out, err = run("match", "a.png", *names)
                self.assertEqual((code, out), (2, b""), names)
                self.assertIn(message, err)
            code, out, err = run("match", "notimage.png", "b.png", "b.png")
            self.assertEqual((code, out), (2, b""))
            self.assertIn("'notimage.png' is not an image", err)
            self.assertEqual(run("match", "a.png", "-", "-")[0], 2)

    def test_standard_input_for_either_file(self):
        with Files() as files:
            self.assertEqual(run("match", "-", "b.png", stdin=files.read("a.png"))[:2], (0, b"17,9,1.0000\n"))
            self.assertEqual(run("match", "a.png", "-", stdin=files.read("b.png"))[:2], (0, b"17,9,1.0000\n"))

    def test_annotated_copy_frames_the_hit_and_keeps_its_pixels(self):
        with Files():
            self.assertEqual(run("match", "a.png", "b.png", "--annotate", "marked.png")[0], 0)
            width, height, channels, rgb = fx.read_png(Files.read("marked.png"))
            self.assertEqual((width, height, channels), (WIDTH, HEIGHT, 3))

            def pixel(x, y):
                return tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3])

            for x, y in ((17, 9), (28, 18), (22, 14)):  # inside the placement: the grey source
                grey = SOURCE_PIXELS[y * WIDTH + x]
                self.assertEqual(pixel(x, y), (grey, grey, grey))
            for x, y in ((15, 7), (30, 20), (22, 7), (15, 14)):  # on the frame
                self.assertEqual(pixel(x, y), GREEN)


    def test_labels_of_neighbouring_hits_leave_the_other_frames_visible(self):
        # Two copies of one template, one above the other: the lower one's label would cover the
        # upper one's frame above it, so it goes below its own.
        w, h, width, height = 12, 10, 80, 80
        template = fx.textured(w, h, 5)
        pixels = bytearray(fx.textured(width, height, 6))
        for top in (20, 40):
            for r in range(h):
                pixels[(top + r) * width + 30:(top + r) * width + 30 + w] = template[r * w:(r + 1) * w]
        with Files() as files:
            files.write("two.png", fx.png(bytes(pixels), width, height))
            files.write("one.png", fx.png(template, w, h))
            self.assertEqual(run("match", "two.png", "one.png", "--threshold", "0.99", "--annotate", "m.png")[:2],
                             (0, b"30,20,1.0000|30,40,1.0000\n"))
            _, _, _, rgb = fx.read_png(files.read("m.png"))
            for y in range(20, 20 + h):  # the upper hit's pixels are not covered by the lower's label
                for x in range(30, 30 + w):
                    grey = pixels[y * width + x]
                    self.assertEqual(tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]), (grey,) * 3, (x, y))
            for x in range(28, 30 + w + 2):
                y = 20 + h + 1  # the upper frame's bottom edge, in its colour
                self.assertEqual(tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]), GREEN, x)


class EdgesTest(unittest.TestCase):
    def test_bmp_is_written_and_png_holds_the_same_pixels(self):
        with Files():
            self.assertEqual(run("edges", "a.png", "-o", "e.bmp"), (0, b"", ""))
            bmp = Files.read("e.bmp")
            self.assertEqual(bmp[:2], b"BM")
            self.assertEqual(struct.unpack_from("<I", bmp, 2)[0], len(bmp))
            self.assertEqual(run("edges", "a.png", "--low", "50", "--high", "150", "-o", "same.bmp")[0], 0)
            self.assertEqual(Files.read("same.bmp"), bmp)  # the documented defaults
            self.assertEqual(run("edges", "a.png", "--png", "--output", "e.png")[0], 0)
            width, height, channels, grey = fx.read_png(Files.read("e.png"))
            self.assertEqual((width, height, channels, grey), (*fx.bmp_pixels(bmp)[:2], 1, fx.bmp_pixels(bmp)[2]))

    def test_standard_output(self):
        with Files():
            run("edges", "a.png", "-o", "e.bmp")
            code, out, _ = run("edges", "-", "-o", "-", stdin=Files.read("a.png"))
            self.assertEqual((code, out), (0, Files.read("e.bmp")))


class OutputTest(unittest.TestCase):
    """Pictures go where and in the format their names say, and never over an input."""

    MAGIC = {".png": b"\x89PNG", ".bmp": b"BM", ".jpg": b"\xff\xd8", ".jpeg": b"\xff\xd8", ".PNG": b"\x89PNG"}

    def test_the_extension_chooses_the_format(self):
        with Files() as files:
            for extension, magic in self.MAGIC.items():
                with self.subTest(extension=extension):
                    self.assertEqual(run("match", "a.png", "b.png", "--annotate", "hit" + extension)[0], 0)
                    self.assertEqual(files.read("hit" + extension)[:len(magic)], magic)
                    self.assertEqual(run("edges", "a.png", "-o", "e" + extension)[0], 0)
                    self.assertEqual(files.read("e" + extension)[:len(magic)], magic)
            # The BMP of edges is the library's own file; its PNG holds the same pixels.
            self.assertEqual(fx.bmp_pixels(files.read("e.bmp"))[2], fx.read_png(files.read("e.png"))[3])
            for args in (["match", "a.png", "b.png", "--annotate", "hit.gif"], ["edges", "a.png", "-o", "e.tif"],
                         ["edges", "a.png", "-o", "e.bmp", "--png"]):
                with self.subTest(args=args):
                    code, out, err = run(*args)
                    self.assertEqual((code, out), (2, b""))
                    self.assertTrue("writes .png, .bmp or .jpg" in err or "contradicts" in err, err)

    def test_annotate_to_standard_output_is_refused(self):
        with Files():
            code, out, err = run("match", "a.png", "b.png", "--annotate", "-")
            self.assertEqual((code, out), (2, b""))
            self.assertIn("standard output, where the match list goes", err)

    def test_an_input_is_never_overwritten(self):
        with Files() as files:
            before = files.read("a.png")
            for args in (["match", "a.png", "b.png", "--annotate", "a.png"],
                         ["match", "a.png", "b.png", "--annotate", "./b.png"],
                         ["edges", "a.png", "-o", "a.png"]):
                with self.subTest(args=args):
                    code, _, err = run(*args)
                    self.assertEqual(code, 2)
                    self.assertIn("is the input", err)
            self.assertEqual(files.read("a.png"), before)

    def test_the_rules_that_c_and_python_keep(self):
        # 0 threads is "all", as in C and Python; any finite threshold, above 1 keeping none.
        with Files():
            self.assertEqual(run("match", "a.png", "b.png", "--threads", "0"), (0, b"17,9,1.0000\n", ""))
            self.assertEqual(run("edges", "a.png", "-o", "t.bmp", "--threads", "0")[0], 0)
            self.assertEqual(run("match", "a.png", "b.png", "--threshold", "1.5")[0], 1)
            self.assertEqual(run("match", "a.png", "b.png", "--threads", "-1")[0], 2)
            # JSON carries the scale only when scales are searched.
            code, out, _ = run("match", "a.png", "b.png", "--format", "json", "--limit", "1")
            self.assertEqual((code, json.loads(out)), (0, [{"x": 17, "y": 9, "width": 12, "height": 10, "score": 1.0}]))

    def test_region_threads_and_border(self):
        with Files() as files:
            self.assertEqual(run("match", "a.png", "b.png", "--region", "10,5,30,20", "--threads", "2"),
                             (0, b"17,9,1.0000\n", ""))
            self.assertEqual(run("match", "a.png", "b.png", "--region", "30,20,34,28", "--threshold", "0.99")[0], 1)
            self.assertEqual(run("match", "a.png", "b.png", "--region", "1,2,3")[0], 2)
            files.write("flat.png", fx.png(bytes([200]) * (40 * 30), 40, 30))
            self.assertEqual(run("edges", "flat.png", "-o", "r.bmp", "--border", "replicate")[0], 0)
            self.assertEqual(set(fx.bmp_pixels(files.read("r.bmp"))[2]), {0})
            self.assertEqual(run("edges", "flat.png", "-o", "z.bmp")[0], 0)
            self.assertIn(255, fx.bmp_pixels(files.read("z.bmp"))[2])

    def test_a_flat_template_and_a_run_length_bmp_are_explained(self):
        with Files() as files:
            files.write("flat.png", fx.png(bytes([90]) * 12, 4, 3))
            code, _, err = run("match", "a.png", "flat.png")
            self.assertEqual(code, 1)
            self.assertIn("is flat", err)
            rle = (b"BM" + bytes(8) + bytes([54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 1, 0, 8, 0, 1])
                   + bytes(3))
            files.write("rle.bmp", rle)
            code, _, err = run("match", "a.png", "rle.bmp")
            self.assertEqual(code, 2)
            self.assertIn("does not read run-length BMP (BMP RLE)", err)


class NoPixelsTest(unittest.TestCase):
    """Files whose header gives them no pixels: refused with a message, nothing written."""

    FILES = {"w0.pgm": b"P5 0 100 255\n", "h0.pgm": b"P5 100 0 255\n", "w0.bmp": bmp_header(0, 100),
             "tall.bmp": bmp_header(0, 15800000, 94)}

    def test_every_command_refuses_them_and_writes_nothing(self):
        with Files() as files:
            for name, data in self.FILES.items():
                files.write(name, data)
                for args in (["edges", name, "-o", "out.png"], ["edges", name, "-o", "-", "--png"],
                             ["edges", name, "-o", "out.bmp"], ["match", name, name, "--annotate", "out.png"],
                             ["match", "a.png", name], ["match", name, "b.png", "--annotate", "out.png"]):
                    with self.subTest(args=args):
                        code, out, err = run(*args)
                        self.assertEqual((code, out), (2, b""), err)
                        self.assertIn("'%s' is not an image this library can decode: header gives the image no pixels"
                                      % name, err)
                        self.assertFalse(os.path.exists("out.png") or os.path.exists("out.bmp"))
                code, _, err = run("match", "a.png", "b.png", "--mask", name)
                self.assertEqual(code, 2)
                self.assertIn("no pixels", err)


class OutputFileTest(unittest.TestCase):
    """Every file the tool writes is written whole beside its name and renamed into place."""

    def leftovers(self):
        return [name for name in os.listdir(".") if ".imgseek-" in name]

    def test_a_failed_write_leaves_the_old_file_intact(self):
        # A limit of 2 kB: above the 1 kB that LLVM's OpenMP runtime writes to shared memory as
        # it starts (in the sanitizer build), below each of these outputs.
        limit = 2048
        with Files() as files:
            files.write("wide.png", fx.png(fx.textured(160, 120, 5), 160, 120))
            files.write("part.png", fx.png(fx.crop(fx.textured(160, 120, 5), 160, 30, 20, 24, 18), 24, 18))
            old = b"an earlier picture, kept whole"
            for args in (["match", "wide.png", "part.png", "--annotate", "kept.png"],
                         ["edges", "wide.png", "-o", "kept.png"], ["edges", "wide.png", "-o", "kept.bmp"],
                         ["match", "wide.png", "part.png", "--annotate", "kept.bmp"]):
                with self.subTest(args=args):
                    files.write(args[-1], old)
                    code, out, err = run(*args, file_size_limit=limit)
                    self.assertEqual((code, out), (2, b""), err)
                    self.assertIn("cannot write '%s': File too large" % args[-1], err)
                    self.assertEqual(files.read(args[-1]), old)
                    self.assertEqual(self.leftovers(), [])
                    self.assertEqual(run(*args)[0], 0)
                    self.assertGreater(len(files.read(args[-1])), limit)
            self.assertEqual(self.leftovers(), [])

    def test_a_failed_rename_removes_the_written_copy(self):
        with Files():
            os.mkdir("taken.png")
            code, _, err = run("edges", "a.png", "-o", "taken.png")
            self.assertEqual(code, 2)
            self.assertIn("cannot write 'taken.png'", err)
            self.assertTrue(os.path.isdir("taken.png"))
            self.assertEqual(self.leftovers(), [])

    def test_the_mask_is_an_input_too(self):
        with Files() as files:
            files.write("mask.png", fx.png(bytes([255]) * 120, 12, 10))
            os.link("mask.png", "alias.png")
            before = files.read("mask.png")
            for args in (["match", "a.png", "b.png", "--mask=mask.png", "--annotate", "mask.png"],
                         ["match", "a.png", "b.png", "--mask", "mask.png", "--annotate", "./mask.png"],
                         ["match", "a.png", "b.png", "--mask=mask.png", "--annotate", "alias.png"],
                         ["match", "a.png", "b.png", "--annotate", "alias.png", "--mask=mask.png"]):
                with self.subTest(args=args):
                    code, out, err = run(*args)
                    self.assertEqual((code, out), (2, b""))
                    self.assertIn("is the input", err)
            self.assertEqual(files.read("mask.png"), before)
            self.assertEqual(run("match", "a.png", "b.png", "--mask=mask.png", "--annotate", "hit.png")[0], 0)


class ModesTest(unittest.TestCase):
    """--color, --mask and --scales reach the library's search modes."""

    def test_color_mask_and_scales(self):
        w, h = 12, 10
        grey_template = fx.crop(SOURCE_PIXELS, WIDTH, 17, 9, w, h)
        with Files() as files:
            # Colour: the grey source as RGB, the template with its colours swapped around.
            rgb = b"".join(bytes((g, g, g)) for g in SOURCE_PIXELS)
            files.write("rgb.png", fx.png(rgb, WIDTH, HEIGHT, 3))
            tinted = b"".join(bytes((g, 255 - g, g // 2)) for g in grey_template)
            files.write("tinted.png", fx.png(tinted, w, h, 3))
            grey_code, grey_out, _ = run("match", "rgb.png", "tinted.png", "--threshold", "-1", "--limit", "1")
            colour_code, colour_out, _ = run("match", "rgb.png", "tinted.png", "--threshold", "-1", "--limit", "1", "--color")
            self.assertEqual((grey_code, colour_code), (0, 0))
            self.assertNotEqual(grey_out, colour_out)
            # A mask file: the template's top-left corner spoiled, the mask leaving it out.
            spoiled = bytearray(grey_template)
            for r in range(3):
                spoiled[r * w:r * w + 3] = bytes(3)
            files.write("spoiled.png", fx.png(bytes(spoiled), w, h))
            mask = bytearray([255]) * (w * h)
            for r in range(3):
                mask[r * w:r * w + 3] = bytes(3)
            files.write("mask.png", fx.png(bytes(mask), w, h))
            self.assertEqual(run("match", "a.png", "spoiled.png", "--mask", "mask.png", "--threshold", "0.999")[:2],
                             (0, b"17,9,1.0000\n"))
            self.assertEqual(run("match", "a.png", "spoiled.png", "--threshold", "0.999")[0], 1)
            # --mask alone: the template's alpha, here transparent exactly where it is spoiled.
            rgba = b"".join(bytes((p, p, p, m)) for p, m in zip(spoiled, mask))
            files.write("sprite.png", fx.png(rgba, w, h, 4))
            self.assertEqual(run("match", "a.png", "sprite.png", "--mask", "--threshold", "0.999")[:2],
                             (0, b"17,9,1.0000\n"))
            code, _, err = run("match", "a.png", "b.png", "--mask")
            self.assertEqual(code, 2)
            self.assertIn("needs a template with alpha", err)
            # Scales: each hit says its scale in JSON.
            code, out, _ = run("match", "a.png", "b.png", "--scales", "0.5,1", "--format", "json", "--limit", "1")
            self.assertEqual(code, 0)
            self.assertEqual(json.loads(out)[0], {"x": 17, "y": 9, "width": 12, "height": 10, "score": 1.0, "scale": 1})
            self.assertEqual(run("match", "a.png", "b.png", "--scales", "0.05")[0], 2)


class MessageTest(unittest.TestCase):
    def test_errors_exit_2_naming_file_and_cause(self):
        cases = [
            (["match", "missing.png", "b.png"], "cannot read 'missing.png': No such file or directory"),
            (["match", "a.png", "missing.png"], "cannot read 'missing.png': No such file or directory"),
            (["match", "folder", "b.png"], "cannot read 'folder': Is a directory"),
            (["match", "notimage.png", "b.png"], "'notimage.png' is not an image this library can decode: no decoder recognises its format (unknown image type)"),
            (["match", "a.png", "notimage.png"], "'notimage.png' is not an image this library can decode"),
            (["match", "a.png", "empty.png"], "'empty.png' is empty"),
            (["match", "small.png", "big.png"], "template 'big.png' (90 x 40) is larger than source 'small.png' (64 x 64)"),
            (["match", "-", "big.png"], "template 'big.png' (90 x 40) is larger than source standard input (64 x 64)"),
            (["match", "a.png", "b.png", "--region", "40,30,10,30"],
             "template 'b.png' does not fit the --region: region 40,30 10 x 30 (10 x 18 inside the source) is smaller "
             "than the template (12 x 10)"),
            (["edges", "missing.png", "-o", "e.bmp"], "cannot read 'missing.png': No such file or directory"),
            (["edges", "notimage.png", "-o", "e.bmp"], "'notimage.png' is not an image this library can decode"),
            (["edges", "a.png", "-o", "folder/missing/e.bmp"], "cannot write 'folder/missing/e.bmp': No such file or directory"),
            (["match", "a.png", "b.png", "--annotate", "folder"], "cannot write 'folder': Is a directory"),
        ]
        with Files() as files:
            for args, message in cases:
                with self.subTest(args=args):
                    code, out, err = run(*args, stdin=files.read("small.png"))
                    self.assertEqual((code, out), (2, b""))
                    self.assertIn(message, err)

    def test_hostile_files_are_refused_without_reaching_another_decoder(self):
        # Files that crash, hang or exhaust memory in the bare decoder; the tool explains a null
        # result through the library's own guarded decoding.
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "hostile-inputs")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            for args in (["match", path, path, "--annotate", "hit.png"], ["edges", path, "-o", "e.bmp"]):
                with self.subTest(args=args[:1] + [name]), Files():
                    code, _, err = run(*args)
                    self.assertIn(code, (0, 1, 2), err)
                    if code == 2:
                        self.assertRegex(err, "is not an image this library can decode|more pixels than the library's ceiling")

    def test_usage_errors_exit_2_and_point_to_help(self):
        cases = [
            (["match", "a.png", "b.png", "--threshold", "abc"], "--threshold needs a finite number, not 'abc'"),
            (["match", "a.png", "b.png", "--threshold", "nan"], "--threshold needs a finite number, not 'nan'"),
            (["match", "a.png", "b.png", "--threshold", "NaN"], "--threshold needs a finite number, not 'NaN'"),
            (["match", "a.png", "b.png", "--threshold", "inf"], "--threshold needs a finite number, not 'inf'"),
            (["match", "a.png", "b.png", "--threshold", "0.9x"], "--threshold needs a finite number, not '0.9x'"),
            (["match", "a.png", "b.png", "--threshold="], "--threshold needs a finite number, not ''"),
            (["match", "a.png", "b.png", "--threshold"], "option '--threshold' needs a value"),
            (["match", "a.png", "b.png", "--limit", "0"], "--limit needs a whole number of at least 1"),
            (["match", "a.png", "b.png", "--limit", "2.5"], "--limit needs a whole number of at least 1"),
            (["match", "a.png", "b.png", "--format", "xml"], "--format is text or json, not 'xml'"),
            (["match", "a.png", "b.png", "--colour"], "unknown option '--colour'"),
            (["match", "a.png"], "match needs SOURCE and TEMPLATE"),
            (["match", "-", "-"], "only one of SOURCE and TEMPLATE can come from standard input"),
            (["edges", "a.png", "--low", "nan", "-o", "e.bmp"], "--low needs a finite number, not 'nan'"),
            (["edges", "a.png", "--high", "x", "-o", "e.bmp"], "--high needs a finite number, not 'x'"),
            (["edges", "a.png"], "edges needs -o OUT.bmp"),
            (["find", "a.png"], "unknown command 'find'"),
        ]
        with Files():
            for args, message in cases:
                with self.subTest(args=args):
                    code, out, err = run(*args)
                    self.assertEqual((code, out), (2, b""))
                    self.assertIn(message, err)
                    self.assertIn("--help", err)
            self.assertFalse(os.path.exists("e.bmp"))

    def test_help_and_version(self):
        version = f"imgseek {os.environ['IMGSEEK_VERSION']}\n".encode()
        code, out, err = run("--version")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith(version), out)
        probed = out[len(version):].removeprefix(b"kernels: ").removesuffix(b"\n")
        self.assertRegex(probed, rb"^[a-z0-9]+$")
        # A forced level every processor runs is taken; an unknown one is ignored.
        for forced, shown in (("portable", b"portable"), ("fastest", probed), (probed.decode(), probed)):
            with self.subTest(IMGSEEK_KERNELS=forced):
                env = dict(os.environ, IMGSEEK_KERNELS=forced)
                self.assertEqual(run("--version", env=env), (0, version + b"kernels: " + shown + b"\n", ""))
        for command in ("match", "edges"):
            with self.subTest(command):
                code, out, _ = run(command, "--help")
                self.assertEqual(code, 0)
                self.assertIn(b"Usage: imgseek " + command.encode(), out)
                self.assertIn(b"Exit status", out)
        self.assertEqual(run()[0], 2)


@unittest.skipUnless(os.environ.get("IMGSEEK_MAKE_SAMPLES"), "needs the sample generator")
class SamplesTest(unittest.TestCase):
    def test_bundled_samples_are_what_the_generator_draws(self):
        samples = os.environ["IMGSEEK_SAMPLES"]
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run([os.environ["IMGSEEK_MAKE_SAMPLES"], tmp], check=True, timeout=120)
            self.assertEqual(sorted(os.listdir(tmp)), sorted(os.listdir(samples)))
            for name in sorted(os.listdir(tmp)):
                with self.subTest(name):
                    self.assertEqual(Files.read(os.path.join(tmp, name)), Files.read(os.path.join(samples, name)))

    def test_icon_is_found_in_the_desktop(self):
        samples = os.environ["IMGSEEK_SAMPLES"]
        code, out, _ = run("match", os.path.join(samples, "desktop.png"), os.path.join(samples, "icon.png"))
        self.assertEqual(code, 0)
        self.assertTrue(out.startswith(b"20,100,1.0000"))


if __name__ == "__main__":
    unittest.main()
