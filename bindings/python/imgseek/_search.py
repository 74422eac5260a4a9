"""locate, locate_all and edges over the library's exports."""

import collections
import ctypes
import math
import numbers
import struct

from . import _interface
from ._errors import ImageError
from ._inputs import read_input
from ._library import load_library


class Match(collections.namedtuple("Match", "x y width height score")):
    """A placement of the template: top-left corner (x, y) in the source, row 0 at the top; the
    template's width and height; the score, -1 to 1 with four decimals (a copy scores 1.0)."""

    __slots__ = ()

    @property
    def center(self):
        return (self.x + self.width // 2, self.y + self.height // 2)


def _canny_bmp(lib, image, low, high):
    length = ctypes.c_int32(0)
    block = lib.GetCannyBmp(image.data, len(image.data), low, high, ctypes.byref(length))
    if not block:
        return None
    try:
        return ctypes.string_at(block, length.value)
    finally:
        lib.FreeMemory(block)


def _failure(lib, status, info, source, template):
    """The exception for a failing status of the library, worded for the inputs' labels."""
    reason = info.reason.decode("ascii", "replace") if info is not None else ""
    if status == _interface.SOURCE_UNDECODABLE:
        return ImageError("%s is not an image this library can decode (%s)" % (source.label, reason))
    if status == _interface.TEMPLATE_UNDECODABLE:
        return ImageError("%s is not an image this library can decode (%s)" % (template.label, reason))
    if status in (_interface.SOURCE_TOO_LARGE, _interface.TEMPLATE_TOO_LARGE):
        label = source.label if status == _interface.SOURCE_TOO_LARGE else template.label
        return ImageError("%s has more pixels than the library's ceiling (%s)" % (
            label, lib.imgseek_status_text(status).decode("ascii")))
    if status == _interface.TEMPLATE_LARGER:
        return ImageError("%s (%d x %d) is larger than %s (%d x %d)" % (
            template.label, info.template_width, info.template_height, source.label, info.source_width,
            info.source_height))
    if status == _interface.OUT_OF_MEMORY:
        return MemoryError(lib.imgseek_status_text(status).decode("ascii"))
    return ValueError(lib.imgseek_status_text(status).decode("ascii"))


def _search(lib, source, template, threshold):
    """The matches of imgseek_search on two encoded files; raises on every failing status."""
    options = _interface.SearchOptions()
    lib.imgseek_search_options_init(ctypes.byref(options))
    options.threshold = threshold
    info = _interface.SearchInfo()
    info.size = ctypes.sizeof(info)
    matches = ctypes.POINTER(_interface.MatchEntry)()
    count = ctypes.c_int32(0)
    src, tpl = _interface.encoded(source.data), _interface.encoded(template.data)
    status = lib.imgseek_search(ctypes.byref(src), ctypes.byref(tpl), ctypes.byref(options),
                                ctypes.byref(matches), ctypes.byref(count), ctypes.byref(info))
    if status == _interface.NOT_FOUND:
        return []
    if status != _interface.OK:
        raise _failure(lib, status, info, source, template)
    try:
        # Four decimals, as MatchTemplateBytes writes them.
        return [Match(m.x, m.y, m.width, m.height, round(m.score, 4)) for m in matches[:count.value]]
    finally:
        lib.FreeMemory(matches)


def _threshold(value, name):
    if isinstance(value, bool) or not isinstance(value, numbers.Real) or math.isnan(value):
        raise ValueError("%s must be a number, not %r" % (name, value))
    return float(value)


def locate_all(template, source, confidence=0.9, limit=None):
    """Every placement of `template` in `source` scoring at least `confidence`, best first, with
    placements that overlap a better one by more than half the template's area dropped. An empty
    list when nothing qualifies; ImageError when an input cannot be used."""
    threshold = _threshold(confidence, "confidence")
    lib = load_library()
    src = read_input(source, "source")
    tpl = read_input(template, "template")
    matches = _search(lib, src, tpl, threshold)
    return matches if limit is None else matches[:limit]


def locate(template, source, confidence=0.9):
    """The best placement of `template` in `source` scoring at least `confidence`, or None."""
    matches = locate_all(template, source, confidence)
    return matches[0] if matches else None


def edges(image, low=50.0, high=150.0):
    """The Canny edge map of `image` as the bytes of an 8-bit grey BMP file: white (255) edges on
    black, same size. Thresholds on the gradient-magnitude scale (0 to about 1442), either order."""
    low = _threshold(low, "low")
    high = _threshold(high, "high")
    lib = load_library()
    img = read_input(image, "image")
    bmp = _canny_bmp(lib, img, low, high)
    if bmp is None:
        # A null edge map: the structured call says why.
        pixels = ctypes.POINTER(ctypes.c_uint8)()
        width, height = ctypes.c_int32(0), ctypes.c_int32(0)
        image_struct = _interface.encoded(img.data)
        status = lib.imgseek_edges(ctypes.byref(image_struct), None, ctypes.byref(pixels), ctypes.byref(width),
                                   ctypes.byref(height))
        lib.FreeMemory(pixels)
        raise _failure(lib, status if status != _interface.OK else _interface.OUT_OF_MEMORY, None, img, img)
    return bmp
