"""A screen grab held as BGRA pixels, searched directly for an icon file, through ctypes.
Here the grab comes from screen.bgra (two little-endian int32, width and height, then the
rows); a real program passes the buffer its capture call returns."""
import ctypes
import os
import struct
import sys

c_int32, c_double, c_void_p = ctypes.c_int32, ctypes.c_double, ctypes.c_void_p


class Image(ctypes.Structure):
    _fields_ = [("data", c_void_p), ("length", ctypes.c_int64), ("format", c_int32),
                ("width", c_int32), ("height", c_int32), ("stride", c_int32)]


class SearchOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("threshold", c_double), ("max_results", c_int32),
                ("max_overlap", c_double), ("region_x", c_int32), ("region_y", c_int32),
                ("region_width", c_int32), ("region_height", c_int32), ("threads", c_int32),
                ("max_pixels", ctypes.c_int64), ("mode", c_int32), ("mask_kind", c_int32),
                ("mask", c_void_p), ("scales", c_void_p), ("scale_count", c_int32)]


class Match(ctypes.Structure):
    _fields_ = [("x", c_int32), ("y", c_int32), ("width", c_int32), ("height", c_int32),
                ("score", c_double), ("scale", c_double)]


class SearchInfo(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("best_score", c_double), ("best_x", c_int32),
                ("best_y", c_int32), ("reason", ctypes.c_char * 96), ("source_width", c_int32),
                ("source_height", c_int32), ("template_width", c_int32), ("template_height", c_int32)]


ENCODED, BGRA32 = 0, 5
OK, NOT_FOUND = 0, 1

# The 32-bit Windows DLL is stdcall (WinDLL); every other build uses the C convention (CDLL).
if sys.platform == "win32" and ctypes.sizeof(c_void_p) == 4:
    lib = ctypes.WinDLL("imgseek.dll")
else:
    lib = ctypes.CDLL(os.environ.get("IMGSEEK_LIBRARY", "imgseek.dll" if os.name == "nt" else "libimgseek.so.1"))
lib.imgseek_search_options_init.argtypes = [ctypes.POINTER(SearchOptions)]
lib.imgseek_search.argtypes = [ctypes.POINTER(Image), ctypes.POINTER(Image), ctypes.POINTER(SearchOptions),
                               ctypes.POINTER(ctypes.POINTER(Match)), ctypes.POINTER(c_int32),
                               ctypes.POINTER(SearchInfo)]
lib.imgseek_search.restype = c_int32
lib.imgseek_status_text.argtypes = [c_int32]
lib.imgseek_status_text.restype = ctypes.c_char_p
lib.FreeMemory.argtypes = [c_void_p]

grab = open("screen.bgra", "rb").read()
width, height = struct.unpack_from("<ii", grab)
pixels = ctypes.create_string_buffer(grab[8:], len(grab) - 8)  # held while the call runs
icon = open("samples/icon.png", "rb").read()

screen = Image(ctypes.cast(pixels, c_void_p), 0, BGRA32, width, height, 4 * width)
templ = Image(ctypes.cast(ctypes.c_char_p(icon), c_void_p), len(icon), ENCODED, 0, 0, 0)
options = SearchOptions()
lib.imgseek_search_options_init(ctypes.byref(options))
options.threshold = 0.9
options.max_results = 10

matches = ctypes.POINTER(Match)()
count = c_int32(0)
info = SearchInfo(size=ctypes.sizeof(SearchInfo))
status = lib.imgseek_search(ctypes.byref(screen), ctypes.byref(templ), ctypes.byref(options),
                            ctypes.byref(matches), ctypes.byref(count), ctypes.byref(info))
print("status %d: %s" % (status, lib.imgseek_status_text(status).decode()))
if status == OK:
    print("|".join("%d,%d,%.4f" % (m.x, m.y, m.score) for m in matches[:count.value]))
elif status == NOT_FOUND:
    print("best %.4f at %d,%d" % (info.best_score, info.best_x, info.best_y))
elif info.reason:
    print("reason: %s" % info.reason.decode())
lib.FreeMemory(matches)  # the library's block goes back to the library
sys.exit(0 if status in (OK, NOT_FOUND) else 1)
