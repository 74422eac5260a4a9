"""The Python sdist and wheels in a dist folder, read as pip and the package's loader read them.

    python3 check_wheels.py <dist dir> <version>

Each wheel is tagged py3-none-<platform> in its name and in its WHEEL file (a ctypes package: any
Python 3, no ABI), not pure, and holds exactly one core library, built for its platform's
machine, the screen library where the platform has one, and the licence texts. The Windows
wheels are unpacked and imported with os.name and sys.platform as on Windows, so that the
loader's first candidate is the bundled DLL and its ctypes class the one for the DLL's machine.
The sdist carries no library and its version.
"""

import ctypes  # noqa: F401  (loaded before os.name is patched: it reads os.name at import)
import ctypes.util  # noqa: F401
import importlib
import os
import sys
import tarfile
import tempfile
import unittest
import zipfile
from unittest import mock

from binary_machine import machine

DIST, VERSION = sys.argv[1], sys.argv[2]

LIBRARY_NAMES = ("libimgseek.so.1", "imgseek.dll")
SCREEN_NAMES = ("libimgseek_screen.so.1", "imgseek_screen.dll")

# platform tag: (core file, screen file or None, machine, Windows pointer size or None)
WHEELS = {
    "linux_x86_64": ("libimgseek.so.1", "libimgseek_screen.so.1", "x86_64", None),
    "linux_aarch64": ("libimgseek.so.1", None, "aarch64", None),
    "win32": ("imgseek.dll", "imgseek_screen.dll", "i386", 4),
    "win_amd64": ("imgseek.dll", "imgseek_screen.dll", "amd64", 8),
}


def wheel_path(tag):
    return os.path.join(DIST, "imgseek-%s-py3-none-%s.whl" % (VERSION, tag))


class WheelTest(unittest.TestCase):
    def test_each_platform_has_one_tagged_wheel_and_no_other(self):
        names = sorted(n for n in os.listdir(DIST) if n.endswith(".whl"))
        self.assertEqual(names, sorted(os.path.basename(wheel_path(t)) for t in WHEELS))

    def test_each_wheel_holds_its_platforms_libraries_alone(self):
        for tag, (core, screen, expected_machine, _) in WHEELS.items():
            with self.subTest(tag=tag), zipfile.ZipFile(wheel_path(tag)) as wheel:
                names = wheel.namelist()
                info = wheel.read("imgseek-%s.dist-info/WHEEL" % VERSION).decode()
                self.assertIn("Tag: py3-none-%s\n" % tag, info)
                self.assertIn("Root-Is-Purelib: false\n", info)
                libraries = [n for n in names if os.path.basename(n) in LIBRARY_NAMES]
                self.assertEqual(libraries, ["imgseek/" + core])
                screens = [n for n in names if os.path.basename(n) in SCREEN_NAMES]
                self.assertEqual(screens, ["imgseek/" + screen] if screen else [])
                for name in libraries + screens:
                    self.assertEqual(machine(wheel.read(name)), expected_machine, name)
                self.assertIn("imgseek/licenses/stb.copyright", names)
                if tag.startswith("win"):  # the GCC and mingw-w64 runtimes are linked into the DLLs
                    self.assertIn("imgseek/licenses/gcc-runtime.copyright", names)
                    self.assertIn("imgseek/licenses/mingw-w64-runtime.copyright", names)
                self.assertIn("Version: %s\n" % VERSION,
                              wheel.read("imgseek-%s.dist-info/METADATA" % VERSION).decode())

    def test_the_windows_loader_picks_the_bundled_dll_with_the_right_convention(self):
        for tag in ("win32", "win_amd64"):
            core, _, _, pointer_size = WHEELS[tag]
            with self.subTest(tag=tag), tempfile.TemporaryDirectory() as folder:
                with zipfile.ZipFile(wheel_path(tag)) as wheel:
                    wheel.extractall(folder)
                for name in [m for m in sys.modules if m == "imgseek" or m.startswith("imgseek.")]:
                    del sys.modules[name]
                sys.path.insert(0, folder)
                try:
                    with mock.patch.object(os, "name", "nt"), mock.patch.object(sys, "platform", "win32"):
                        library = importlib.import_module("imgseek._library")
                        first = library._installed_candidates()[0]
                        self.assertEqual(first, os.path.join(folder, "imgseek", core))
                        self.assertTrue(os.path.isfile(first))
                        expected = "WinDLL" if pointer_size == 4 else "CDLL"
                        self.assertEqual(library.loader_name(sys.platform, pointer_size), expected)
                finally:
                    sys.path.remove(folder)
                    for name in [m for m in sys.modules if m == "imgseek" or m.startswith("imgseek.")]:
                        del sys.modules[name]


class SdistTest(unittest.TestCase):
    def test_the_sdist_carries_sources_and_licences_but_no_library(self):
        with tarfile.open(os.path.join(DIST, "imgseek-%s.tar.gz" % VERSION)) as sdist:
            names = sdist.getnames()
        root = "imgseek-%s/" % VERSION
        for needed in ("setup.py", "pyproject.toml", "PKG-INFO", "imgseek/__init__.py", "licenses/stb.copyright"):
            self.assertIn(root + needed, names)
        self.assertEqual([n for n in names if os.path.basename(n) in LIBRARY_NAMES + SCREEN_NAMES], [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
