"""The 1.1 interface's structs and statuses, declared as include/imgseek.h declares them."""

import ctypes

OK, NOT_FOUND, INVALID_ARGUMENT = 0, 1, 2
SOURCE_UNDECODABLE, TEMPLATE_UNDECODABLE = 3, 4
SOURCE_TOO_LARGE, TEMPLATE_TOO_LARGE, TEMPLATE_LARGER, OUT_OF_MEMORY = 5, 6, 7, 8

ENCODED, GRAY8, RGB24, BGR24, RGBA32, BGRA32 = 0, 1, 2, 3, 4, 5
BORDER_ZERO, BORDER_REPLICATE = 0, 1
GRAY, COLOR = 0, 1
MASK_NONE, MASK_ALPHA, MASK_IMAGE = 0, 1, 2


class Image(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("length", ctypes.c_int64), ("format", ctypes.c_int32),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32), ("stride", ctypes.c_int32)]


class SearchOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("threshold", ctypes.c_double), ("max_results", ctypes.c_int32),
                ("max_overlap", ctypes.c_double), ("region_x", ctypes.c_int32), ("region_y", ctypes.c_int32),
                ("region_width", ctypes.c_int32), ("region_height", ctypes.c_int32),
                ("threads", ctypes.c_int32), ("max_pixels", ctypes.c_int64),
                ("mode", ctypes.c_int32), ("mask_kind", ctypes.c_int32), ("mask", ctypes.c_void_p),
                ("scales", ctypes.c_void_p), ("scale_count", ctypes.c_int32)]


class MatchEntry(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32), ("width", ctypes.c_int32),
                ("height", ctypes.c_int32), ("score", ctypes.c_double), ("scale", ctypes.c_double)]


class SearchInfo(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("best_score", ctypes.c_double), ("best_x", ctypes.c_int32),
                ("best_y", ctypes.c_int32), ("reason", ctypes.c_char * 96),
                ("source_width", ctypes.c_int32), ("source_height", ctypes.c_int32),
                ("template_width", ctypes.c_int32), ("template_height", ctypes.c_int32)]


class EdgeOptions(ctypes.Structure):
    _fields_ = [("size", ctypes.c_uint32), ("low", ctypes.c_double), ("high", ctypes.c_double),
                ("border", ctypes.c_int32), ("threads", ctypes.c_int32), ("max_pixels", ctypes.c_int64)]


def declare(lib):
    """Declares the 1.1 functions on a loaded library."""
    P = ctypes.POINTER
    lib.imgseek_version.argtypes = []
    lib.imgseek_version.restype = ctypes.c_uint32
    lib.imgseek_version_string.argtypes = []
    lib.imgseek_version_string.restype = ctypes.c_char_p
    lib.imgseek_status_text.argtypes = [ctypes.c_int32]
    lib.imgseek_status_text.restype = ctypes.c_char_p
    lib.imgseek_search_options_init.argtypes = [P(SearchOptions)]
    lib.imgseek_search_options_init.restype = None
    lib.imgseek_edge_options_init.argtypes = [P(EdgeOptions)]
    lib.imgseek_edge_options_init.restype = None
    lib.imgseek_search.argtypes = [P(Image), P(Image), P(SearchOptions), P(P(MatchEntry)), P(ctypes.c_int32),
                                   P(SearchInfo)]
    lib.imgseek_search.restype = ctypes.c_int32
    lib.imgseek_edges.argtypes = [P(Image), P(EdgeOptions), P(P(ctypes.c_uint8)), P(ctypes.c_int32),
                                  P(ctypes.c_int32)]
    lib.imgseek_edges.restype = ctypes.c_int32
    # Since ordinal 15: a library from before it answers without reasons where there is no info.
    if hasattr(lib, "imgseek_last_reason"):
        lib.imgseek_last_reason.argtypes = []
        lib.imgseek_last_reason.restype = ctypes.c_char_p


def encoded(data):
    """An Image for the bytes of an encoded file (kept alive by the caller)."""
    image = Image()
    image.data = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p)
    image.length = len(data)
    image.format = ENCODED
    return image
