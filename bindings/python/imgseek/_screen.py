"""The screen: grabs, monitors and searches of the desktop, over the screen library
(libimgseek_screen.so.1, imgseek_screen.dll) beside the core one.

    import imgseek
    hit = imgseek.locate_on_screen("button.png", confidence=0.9)   # desktop coordinates
    pixels = imgseek.grab(region=(0, 0, 200, 100))                 # H x W x 4 BGRA numpy array
    for m in imgseek.monitors(): print(m.number, m.left, m.top, m.width, m.height, m.scale)
    hit = imgseek.wait("dialog.png", timeout=10)                   # None when the time runs out

Monitors are numbered as the command-line tool numbers them: 1 is the first that monitors()
lists (the primary), 0 or None the whole desktop. A region is (left, top, width, height) in desktop
coordinates, inside the monitor when both are given.

The library is found as the core is (see _library): IMGSEEK_SCREEN_LIBRARY if set, else next to
the package, where cmake --install put it, /usr/local/lib, a checkout's build, then the loader.
One connection is opened on first use and kept for the process (grabs reuse its shared-memory
segment); a lock lets one thread at a time use it.
"""

import ctypes
import ctypes.util
import os
import sys
import threading
import time

from . import _interface
from ._errors import LibraryNotFoundError
from ._library import _open, load_library
from ._search import locate_all

SCREEN_UNAVAILABLE = 9
_ENV_VAR = "IMGSEEK_SCREEN_LIBRARY"

if os.name == "nt":
    _FILE_NAME = "imgseek_screen.dll"
elif sys.platform == "darwin":
    _FILE_NAME = "libimgseek_screen.1.dylib"
else:
    _FILE_NAME = "libimgseek_screen.so.1"


class ScreenUnavailableError(OSError):
    """The screen cannot be captured: no display, a Wayland session without X, a capture refused.
    `reason` is the library's sentence."""

    def __init__(self, message, reason=""):
        super().__init__(message)
        self.reason = reason


class Monitor:
    """A monitor: `.number` (1 = the primary, as grab(monitor=...) counts), `.left .top .width
    .height` in desktop pixels, `.primary`, `.scale` (1.0, 1.25, 2.0, ...), `.name`; it unpacks as
    (left, top, width, height)."""

    __slots__ = ("number", "left", "top", "width", "height", "primary", "scale", "name")

    def __init__(self, number, left, top, width, height, primary, scale, name):
        self.number, self.left, self.top, self.width, self.height = number, left, top, width, height
        self.primary, self.scale, self.name = primary, scale, name

    def __iter__(self):
        return iter((self.left, self.top, self.width, self.height))

    def __repr__(self):
        return "Monitor(number=%d, left=%d, top=%d, width=%d, height=%d, primary=%r, scale=%r, name=%r)" % (
            self.number, self.left, self.top, self.width, self.height, self.primary, self.scale, self.name)


class _MonitorEntry(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("primary", ctypes.c_int32), ("scale", ctypes.c_double), ("name", ctypes.c_char * 64)]


def _declare(lib):
    P = ctypes.POINTER
    lib.imgseek_screen_open.argtypes = [ctypes.c_char_p, P(ctypes.c_void_p)]
    lib.imgseek_screen_open.restype = ctypes.c_int32
    lib.imgseek_screen_close.argtypes = [ctypes.c_void_p]
    lib.imgseek_screen_close.restype = None
    lib.imgseek_screen_monitors.argtypes = [ctypes.c_void_p, P(P(_MonitorEntry)), P(ctypes.c_int32)]
    lib.imgseek_screen_monitors.restype = ctypes.c_int32
    lib.imgseek_screen_grab.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_int32,
                                        ctypes.c_int32, P(_interface.Image)]
    lib.imgseek_screen_grab.restype = ctypes.c_int32
    lib.imgseek_screen_last_reason.argtypes = []
    lib.imgseek_screen_last_reason.restype = ctypes.c_char_p
    return lib


def _candidates():
    here = os.path.dirname(os.path.abspath(__file__))
    paths = [os.path.join(here, _FILE_NAME)]
    try:
        from . import _installed_screen  # written by cmake --install

        paths.append(os.path.normpath(os.path.join(here, _installed_screen.LIBRARY)))
    except ImportError:
        pass
    if os.name != "nt":
        paths.append(os.path.join("/usr/local/lib", _FILE_NAME))
    root = os.path.normpath(os.path.join(here, "..", "..", ".."))
    # A checkout's builds, only when the package lies in one.
    if os.path.isfile(os.path.join(root, "include", "imgseek.h")):
        for build in ("build/release", "build/demo", "build"):
            paths.append(os.path.join(root, build, "src", "screen", _FILE_NAME))
    # Beside the core library that was loaded, wherever that came from.
    core = getattr(load_library(), "_name", None)
    if core and os.path.isabs(core):
        paths.append(os.path.join(os.path.dirname(core), _FILE_NAME))
        paths.append(os.path.join(os.path.dirname(core), "screen", _FILE_NAME))
    return paths


def find_screen_library():
    """Loads the screen library without caching it; raises LibraryNotFoundError listing the places tried."""
    explicit = os.environ.get(_ENV_VAR)
    if explicit:
        try:
            return _declare(_open(explicit))
        except OSError as error:
            raise LibraryNotFoundError("cannot load the imgseek screen library from %s=%s: %s"
                                       % (_ENV_VAR, explicit, error)) from None
    tried = []
    for path in _candidates():
        if not os.path.exists(path):
            tried.append("%s (not there)" % path)
            continue
        try:
            return _declare(_open(path))
        except OSError as error:
            tried.append("%s (%s)" % (path, error))
    names = [n for n in (ctypes.util.find_library("imgseek_screen"), _FILE_NAME) if n]
    for name in names:
        try:
            return _declare(_open(name))
        except OSError as error:
            tried.append("%s through the system loader (%s)" % (name, error))
    raise LibraryNotFoundError("cannot find the imgseek screen library; tried:\n  " + "\n  ".join(tried) +
                               "\nBuild and install it (cmake --install), or set %s to its path." % _ENV_VAR)


class _Screen:
    """The process's connection, opened on first use; `lock` is held around every use of it."""

    def __init__(self):
        self.lock = threading.RLock()
        self.lib = None
        self.handle = None

    def open(self):
        if self.lib is None:
            self.lib = find_screen_library()
        if self.handle is None:
            handle = ctypes.c_void_p()
            status = self.lib.imgseek_screen_open(None, ctypes.byref(handle))
            if status != _interface.OK:
                raise self.failure(status)
            self.handle = handle
        return self.lib, self.handle

    def failure(self, status):
        reason = self.lib.imgseek_screen_last_reason().decode("utf-8", "replace")
        if status == SCREEN_UNAVAILABLE:
            # A connection that failed once is not trusted again: the next call opens a new one.
            self.close()
            return ScreenUnavailableError("the screen cannot be captured: " + reason, reason)
        if status == _interface.OUT_OF_MEMORY:
            return MemoryError(reason)
        return ValueError(reason)

    def close(self):
        if self.handle is not None:
            self.lib.imgseek_screen_close(self.handle)
            self.handle = None


_screen = _Screen()


def _monitor_list(lib, handle):
    entries = ctypes.POINTER(_MonitorEntry)()
    count = ctypes.c_int32(0)
    status = lib.imgseek_screen_monitors(handle, ctypes.byref(entries), ctypes.byref(count))
    if status != _interface.OK:
        raise _screen.failure(status)
    try:
        return [Monitor(i + 1, e.x, e.y, e.width, e.height, bool(e.primary), e.scale,
                        e.name.decode("utf-8", "replace")) for i, e in enumerate(entries[:count.value])]
    finally:
        load_library().FreeMemory(entries)


def monitors():
    """The monitors, the primary first (numbered from 1)."""
    with _screen.lock:
        return _monitor_list(*_screen.open())


def _area(lib, handle, region, monitor):
    """The rectangle to grab for region and monitor: (left, top, width, height), width 0 for the
    whole desktop."""
    if monitor is not None and (isinstance(monitor, bool) or not isinstance(monitor, int) or monitor < 0):
        raise TypeError("monitor must be a monitor number (1 = the first of monitors(), 0 = the desktop), not %r"
                        % (monitor,))
    box = None
    if monitor:
        listed = _monitor_list(lib, handle)
        if monitor > len(listed):
            raise ValueError("there is no monitor %d (this desktop has %d)" % (monitor, len(listed)))
        box = tuple(listed[monitor - 1])
    if region is not None:
        try:
            left, top, width, height = (int(v) for v in region)
        except (TypeError, ValueError):
            raise TypeError("region must be (left, top, width, height), not %r" % (region,)) from None
        if width < 1 or height < 1:
            raise ValueError("region must have a width and a height of at least 1, not %r" % (region,))
        if box is not None and (left < box[0] or top < box[1] or left + width > box[0] + box[2] or
                                top + height > box[1] + box[3]):
            raise ValueError("region %r lies outside monitor %d %r" % (region, monitor, box))
        box = (left, top, width, height)
    return box if box is not None else (0, 0, 0, 0)


def _desktop_origin(lib, handle):
    # Windows' virtual screen is the monitors' bounding box, whose corner may be negative; the X
    # root window starts at 0, 0.
    if os.name != "nt":
        return 0, 0
    listed = _monitor_list(lib, handle)
    return min(0, min(m.left for m in listed)), min(0, min(m.top for m in listed))


def _grab_view(lib, handle, region, monitor):
    """(numpy view of the screen's buffer, left, top): valid until the next grab; hold the lock."""
    import numpy

    left, top, width, height = _area(lib, handle, region, monitor)
    image = _interface.Image()
    status = lib.imgseek_screen_grab(handle, left, top, width, height, ctypes.byref(image))
    if status != _interface.OK:
        raise _screen.failure(status)
    if width == 0:
        left, top = _desktop_origin(lib, handle)
    size = image.stride * (image.height - 1) + image.width * 4
    buffer = (ctypes.c_uint8 * size).from_address(image.data)
    view = numpy.lib.stride_tricks.as_strided(numpy.frombuffer(buffer, dtype=numpy.uint8),
                                              shape=(image.height, image.width, 4), strides=(image.stride, 4, 1),
                                              writeable=False)
    return view, left, top


def grab(region=None, monitor=None):
    """A BGRA image of the desktop, of monitor N or of a region: an H x W x 4 numpy uint8 array
    (alpha 255), a copy of its own. Raises ScreenUnavailableError where nothing can be captured."""
    with _screen.lock:
        view, _, _ = _grab_view(*_screen.open(), region, monitor)
        return view.copy()


def locate_all_on_screen(template, monitor=None, region=None, **kw):
    """locate_all over a fresh grab of the desktop (or monitor, or region); the matches are in
    desktop coordinates. Keywords are locate_all's (confidence, limit, grayscale, mask, scales,
    threads); the grab is searched where it lies, without a copy."""
    if "channels" in kw or "source" in kw:
        raise TypeError("locate_all_on_screen's source is the screen (BGRA): no source or channels")
    with _screen.lock:
        view, left, top = _grab_view(*_screen.open(), region, monitor)
        matches = locate_all(template, view, channels="BGRA", **kw)
    return [m._replace(left=m.left + left, top=m.top + top) for m in matches]


def locate_on_screen(template, monitor=None, region=None, **kw):
    """The best match on the screen (desktop coordinates) or None; arguments as locate_all_on_screen."""
    kw["limit"] = 1
    matches = locate_all_on_screen(template, monitor=monitor, region=region, **kw)
    return matches[0] if matches else None


def locate_center_on_screen(template, monitor=None, region=None, **kw):
    """The centre (x, y) of the best match on the screen, or None."""
    match = locate_on_screen(template, monitor=monitor, region=region, **kw)
    return match.center if match is not None else None


def wait(template, timeout=30.0, interval=0.25, gone=False, monitor=None, region=None, **kw):
    """Looks for `template` on the screen every `interval` seconds until it is there, and returns
    the best match; with gone=True, until it is not there any more, and returns True. Returns None
    when `timeout` seconds pass first (0: one look). Sleeps between looks."""
    for name, value, least in (("timeout", timeout, 0), ("interval", interval, 1e-3)):
        if isinstance(value, bool) or not isinstance(value, (int, float)) or not value >= least:
            raise ValueError("%s must be a number of seconds, at least %g, not %r" % (name, least, value))
    deadline = time.monotonic() + timeout
    while True:
        look = time.monotonic()
        match = locate_on_screen(template, monitor=monitor, region=region, **kw)
        if gone and match is None:
            return True
        if not gone and match is not None:
            return match
        following = look + interval
        if following > deadline:
            return None
        time.sleep(max(0.0, following - time.monotonic()))
