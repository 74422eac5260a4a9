"""The tool's screen commands on the test script's Xvfb: imgseek screen, monitors, match --screen
and wait. IMGSEEK_TOOL names the tool."""

import json
import os
import subprocess
import tempfile
import time
import unittest

import numpy
from PIL import Image

import screen_pattern as sp

TOOL = os.environ["IMGSEEK_TOOL"]
SEED = 21


def run(*args, env=None):
    done = subprocess.run([TOOL, *args], capture_output=True, timeout=120, env=env)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def desktop_size():
    code, out, _ = run("monitors", "--format", "json")
    assert code == 0
    listed = json.loads(out)
    return max(m["x"] + m["width"] for m in listed), max(m["y"] + m["height"] for m in listed)


class ScreenCommands(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        sp.paint(SEED)
        cls.tmp = tempfile.TemporaryDirectory()
        cls.width, cls.height = desktop_size()

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def write_piece(self, name, left, top, width=36, height=28, seed=SEED):
        with open(self.path(name), "wb") as f:
            f.write(sp.png(sp.pattern(left, top, width, height, seed)))
        return self.path(name)

    def test_monitors_lists_the_servers_primary_first(self):
        expected = sp.monitors() or [(0, 0, self.width, self.height, None)]
        code, out, err = run("monitors", "--format", "json")
        self.assertEqual(0, code, err)
        listed = json.loads(out)
        self.assertEqual([(m["x"], m["y"], m["width"], m["height"]) for m in listed], [e[:4] for e in expected])
        self.assertEqual([m["number"] for m in listed], list(range(1, len(listed) + 1)))
        self.assertEqual([m["primary"] for m in listed], [True] + [False] * (len(listed) - 1))
        code, text, _ = run("monitors")
        self.assertEqual(0, code)
        self.assertEqual(len(listed), len(text.splitlines()))
        self.assertTrue(text.startswith("1: %d,%d %dx%d scale 1 primary" % expected[0][:4]), text)

    def test_screen_writes_the_pixels_as_png_and_bmp(self):
        for name in ("grab.png", "grab.bmp"):
            code, _, err = run("screen", "--region", "17,29,50,40", "-o", self.path(name))
            self.assertEqual(0, code, err)
            with Image.open(self.path(name)) as picture:
                self.assertEqual((50, 40), picture.size)
                rgb = numpy.asarray(picture.convert("RGB"))
            numpy.testing.assert_array_equal(sp.pattern(17, 29, 50, 40, SEED)[:, :, 2::-1], rgb)
        code, _, err = run("screen", "-o", self.path("all.png"))
        self.assertEqual(0, code, err)
        with Image.open(self.path("all.png")) as picture:
            self.assertEqual((self.width, self.height), picture.size)

    def test_screen_of_each_monitor(self):
        for number, (x, y, w, h, _) in enumerate(sp.monitors(), start=1):
            code, _, err = run("screen", "--monitor", str(number), "-o", self.path("m.png"))
            self.assertEqual(0, code, err)
            with Image.open(self.path("m.png")) as picture:
                rgb = numpy.asarray(picture.convert("RGB"))
            numpy.testing.assert_array_equal(sp.pattern(x, y, w, h, SEED)[:, :, 2::-1], rgb)

    def test_match_on_the_screen_answers_in_desktop_coordinates(self):
        left, top = self.width - 150, self.height // 3
        piece = self.write_piece("piece.png", left, top)
        code, out, err = run("match", "--screen", piece)
        self.assertEqual((0, "%d,%d,1.0000\n" % (left, top)), (code, out), err)
        code, out, _ = run("match", piece, "--screen=0", "--format", "json", "--limit", "1")
        self.assertEqual(0, code)
        self.assertEqual([{"x": left, "y": top, "width": 36, "height": 28, "score": 1.0}], json.loads(out))
        code, out, _ = run("match", "--screen", piece, "--region", "%d,%d,100,100" % (left - 30, top - 30))
        self.assertEqual((0, "%d,%d,1.0000\n" % (left, top)), (code, out))
        for number, (x, y, w, h, _) in enumerate(sp.monitors(), start=1):
            inside = x <= left < x + w and y <= top < y + h
            code, out, err = run("match", "--screen=%d" % number, piece)
            self.assertEqual(0 if inside else 1, code, err)
            if inside:
                self.assertEqual("%d,%d,1.0000\n" % (left, top), out)
            else:
                self.assertIn("no placement", err)

    def test_match_annotates_the_grab(self):
        piece = self.write_piece("piece.png", 40, 30)
        code, _, err = run("match", "--screen", piece, "--region", "0,0,200,150", "--annotate", self.path("a.png"))
        self.assertEqual(0, code, err)
        with Image.open(self.path("a.png")) as picture:
            self.assertEqual((200, 150), picture.size)

    def test_mistakes_exit_2(self):
        piece = self.write_piece("piece.png", 40, 30)
        count = len(sp.monitors()) or 1
        for args in (("match", "--screen=%d" % (count + 1), piece), ("match", "--screen=x", piece),
                     ("match", "--screen", piece, "--region", "-5,0,10,10"), ("screen",),
                     ("screen", "--monitor", "1", "--region", "0,0,5,5", "-o", self.path("x.png")),
                     ("wait", piece), ("wait", "--screen", piece, "--timeout", "-1")):
            code, _, err = run(*args)
            self.assertEqual(2, code, args)
            self.assertTrue(err.startswith("imgseek: "), err)

    def test_without_x_the_reason_is_told(self):
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env["WAYLAND_DISPLAY"] = "wayland-0"
        piece = self.write_piece("piece.png", 40, 30)
        for args in (("monitors",), ("screen", "-o", self.path("n.png")), ("match", "--screen", piece)):
            code, _, err = run(*args, env=env)
            self.assertEqual(2, code, args)
            self.assertIn("XWayland", err)

    def test_wait_sees_a_template_come_and_go(self):
        coming = self.write_piece("coming.png", 90, 70, seed=SEED + 1)
        waiting = subprocess.Popen([TOOL, "wait", "--screen", coming, "--timeout", "30", "--interval", "50"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.5)
        self.assertIsNone(waiting.poll(), "wait ended before the template appeared")
        sp.paint(SEED + 1)
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((0, b"90,70,1.0000\n"), (waiting.returncode, out), err)

        going = subprocess.Popen([TOOL, "wait", "--screen", coming, "--gone", "--timeout", "30", "--interval", "50"],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(0.5)
        self.assertIsNone(going.poll(), "wait --gone ended while the template was there")
        sp.paint(SEED)
        out, err = going.communicate(timeout=60)
        self.assertEqual((0, b""), (going.returncode, out), err)

    def test_wait_runs_out_of_time_with_1(self):
        absent = self.write_piece("absent.png", 90, 70, seed=SEED + 5)
        started = time.monotonic()
        code, out, err = run("wait", "--screen", absent, "--timeout", "0.3", "--interval", "100")
        self.assertEqual((1, ""), (code, out), err)
        self.assertGreaterEqual(time.monotonic() - started, 0.2)
        present = self.write_piece("present.png", 90, 70)
        code, _, err = run("wait", "--screen", present, "--gone", "--timeout", "0")
        self.assertEqual(1, code, err)


if __name__ == "__main__":
    unittest.main()
