"""Which ctypes class loads the library, by platform and pointer size.

No Windows interpreter runs here: the Windows rows are checked on the choice itself and on
_open with ctypes' loaders and the interpreter's platform and pointer size replaced.
"""

import ctypes
import sys
import unittest
from unittest import mock

from imgseek import _library

# platform (sys.platform), pointer size in bytes, the loader
CASES = [
    ("win32", 4, "WinDLL"),  # the 32-bit DLL: stdcall exports
    ("win32", 8, "CDLL"),    # x64 Windows: one convention
    ("linux", 8, "CDLL"),
    ("linux", 4, "CDLL"),    # 32-bit Linux: cdecl
    ("darwin", 8, "CDLL"),
    ("cygwin", 8, "CDLL"),   # a POSIX build on Windows
]


class LoaderChoiceTest(unittest.TestCase):
    def test_choice_by_platform_and_pointer_size(self):
        for platform, pointer_size, expected in CASES:
            with self.subTest(platform=platform, pointer_size=pointer_size):
                self.assertEqual(_library.loader_name(platform, pointer_size), expected)

    def test_open_loads_through_the_choice_for_the_running_interpreter(self):
        for platform, pointer_size, expected in CASES:
            with self.subTest(platform=platform, pointer_size=pointer_size):
                loaders = {"WinDLL": mock.Mock(name="WinDLL"), "CDLL": mock.Mock(name="CDLL")}
                with mock.patch.object(sys, "platform", platform), \
                        mock.patch.object(ctypes, "sizeof", return_value=pointer_size) as sizeof, \
                        mock.patch.object(ctypes, "WinDLL", loaders["WinDLL"], create=True), \
                        mock.patch.object(ctypes, "CDLL", loaders["CDLL"]):
                    lib = _library._open("lib/imgseek")
                sizeof.assert_called_once_with(ctypes.c_void_p)
                self.assertIs(lib, loaders[expected].return_value)
                loaders[expected].assert_called_once_with("lib/imgseek")
                for name, loader in loaders.items():
                    if name != expected:
                        loader.assert_not_called()


if __name__ == "__main__":
    unittest.main()
