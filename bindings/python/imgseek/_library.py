"""Finding and loading the shared library, and declaring its exports.

Places tried, in order:
1. the path in the environment variable IMGSEEK_LIBRARY (if set, nothing else is tried);
2. the library bundled inside the package (by pip install, see setup.py), where `cmake --install`
   put it (recorded next to the installed package in _installed.py), CMake's default prefix
   /usr/local, and the build directories of a source checkout;
3. the system loader's search path (LD_LIBRARY_PATH, the ldconfig cache, PATH on Windows).
"""

import ctypes
import ctypes.util
import os
import sys
import threading

from . import _interface
from ._errors import LibraryNotFoundError

_ENV_VAR = "IMGSEEK_LIBRARY"
_lock = threading.Lock()
_library = None

if os.name == "nt":
    _FILE_NAME = "imgseek.dll"
elif sys.platform == "darwin":
    _FILE_NAME = "libimgseek.1.dylib"
else:
    _FILE_NAME = "libimgseek.so.1"


def _installed_candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = [os.path.join(here, _FILE_NAME)]  # bundled by pip install
    try:
        from . import _installed  # written by cmake --install

        candidates.append(os.path.normpath(os.path.join(here, _installed.LIBRARY)))
    except ImportError:
        pass
    if os.name != "nt":
        candidates.append(os.path.join("/usr/local/lib", _FILE_NAME))
    # A source checkout: bindings/python/imgseek -> the repository's build directories; only when
    # the package lies in one (an installed package's ../../.. is a venv or a prefix).
    root = os.path.normpath(os.path.join(here, "..", "..", ".."))
    builds = ("build/release", "build/demo", "build")
    if not os.path.isfile(os.path.join(root, "include", "imgseek.h")):
        builds = ()
    for build in builds:
        sub = "src" if os.name != "nt" else os.path.join("src", "Release")
        candidates.append(os.path.join(root, build, sub, _FILE_NAME))
    return candidates


def _loader_candidates():
    names = []
    found = ctypes.util.find_library("imgseek")
    if found:
        names.append(found)
    if _FILE_NAME not in names:
        names.append(_FILE_NAME)
    return names


def loader_name(platform, pointer_size):
    """The ctypes class that loads the library, for a sys.platform value and the interpreter's
    pointer size in bytes (ctypes.sizeof(ctypes.c_void_p)).

    The 32-bit Windows DLL's exports are stdcall (the callee removes its arguments, 24, 28 and 4
    bytes), which WinDLL calls; through CDLL the caller would remove them once more. 64-bit
    Windows has one convention, and every other build uses the platform's C convention, so CDLL
    serves them all.
    """
    return "WinDLL" if platform == "win32" and pointer_size == 4 else "CDLL"


def _open(path):
    loader = getattr(ctypes, loader_name(sys.platform, ctypes.sizeof(ctypes.c_void_p)))
    return loader(path)


def _declare(lib):
    lib.MatchTemplateBytes.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32,
                                       ctypes.c_double]
    lib.MatchTemplateBytes.restype = ctypes.c_void_p  # not c_char_p: the block must go back to FreeMemory
    lib.GetCannyBmp.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_double, ctypes.c_double,
                                ctypes.POINTER(ctypes.c_int32)]
    lib.GetCannyBmp.restype = ctypes.c_void_p
    lib.FreeMemory.argtypes = [ctypes.c_void_p]
    lib.FreeMemory.restype = None
    _interface.declare(lib)
    return lib


def find_library():
    """Loads the library without caching it; raises LibraryNotFoundError listing every place tried."""
    tried = []
    explicit = os.environ.get(_ENV_VAR)
    if explicit:
        try:
            return _declare(_open(explicit))
        except OSError as error:
            raise LibraryNotFoundError(
                "cannot load the imgseek library from %s=%s: %s" % (_ENV_VAR, explicit, error)) from None
    for path in _installed_candidates():
        if not os.path.exists(path):
            tried.append("%s (not there)" % path)
            continue
        try:
            return _declare(_open(path))
        except OSError as error:
            tried.append("%s (%s)" % (path, error))
    for name in _loader_candidates():
        try:
            return _declare(_open(name))
        except OSError as error:
            tried.append("%s through the system loader (%s)" % (name, error))
    raise LibraryNotFoundError(
        "cannot find the imgseek library; tried:\n  " + "\n  ".join(tried) +
        "\nBuild and install it (cmake --install), or set %s to the library's path." % _ENV_VAR)


def load_library():
    """The loaded library, found on first use."""
    global _library
    with _lock:
        if _library is None:
            _library = find_library()
        return _library
