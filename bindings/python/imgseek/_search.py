"""locate, locate_all and edges over the library's three exports."""

import collections
import ctypes
import math
import numbers
import struct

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


def _match_list(lib, source, template, threshold):
    block = lib.MatchTemplateBytes(source.data, len(source.data), template.data, len(template.data), threshold)
    if not block:
        return None
    try:
        return ctypes.string_at(block).decode("ascii")
    finally:
        lib.FreeMemory(block)


def _canny_bmp(lib, image, low, high):
    length = ctypes.c_int32(0)
    block = lib.GetCannyBmp(image.data, len(image.data), low, high, ctypes.byref(length))
    if not block:
        return None
    try:
        return ctypes.string_at(block, length.value)
    finally:
        lib.FreeMemory(block)


def _decoded_size(lib, image):
    """(width, height) as the library's decoder sees the image, or None if it does not decode.
    The edge map has the image's size and carries it in its BMP header (offsets 18 and 22), so
    the library itself answers, for every format it reads."""
    bmp = _canny_bmp(lib, image, 0.0, 0.0)
    if bmp is None:
        return None
    return struct.unpack_from("<ii", bmp, 18)


def _require_size(lib, image):
    size = _decoded_size(lib, image)
    if size is None:
        raise ImageError("%s is not an image this library can decode" % image.label)
    return size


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
    text = _match_list(lib, src, tpl, threshold)
    if text is None:
        # Null means an unusable input or no match; find out which.
        width, height = _require_size(lib, src)
        w, h = _require_size(lib, tpl)
        if w > width or h > height:
            raise ImageError("%s (%d x %d) is larger than %s (%d x %d)" % (tpl.label, w, h, src.label, width, height))
        return []
    w, h = _require_size(lib, tpl)
    matches = []
    for entry in text.split("|"):
        x, y, score = entry.split(",")
        matches.append(Match(int(x), int(y), w, h, float(score)))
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
        _require_size(lib, img)
        raise MemoryError("the library returned no edge map for %s" % img.label)
    return bmp
