"""locate, locate_all, edges and edges_array over the library's exports."""

import collections
import ctypes
import math
import io
import numbers
import os
import struct

from . import _interface
from ._errors import ImageError, ImageTooLargeError, NotFoundError, TemplateLargerError, UndecodableImageError
from ._inputs import read_input
from ._library import load_library


class Match(collections.namedtuple("Match", "left top width height")):
    """A placement of the template: a named tuple `(left, top, width, height)`, like the Box of
    the usual screen-automation libraries, so it unpacks, equals a 4-tuple, pickles and goes to
    JSON as a list of four; `.x .y` are `.left .top`, `.score` (-1 to 1, four decimals; a copy
    scores 1.0), `.scale` (1.0 unless scales were searched) and `.center`. Two matches are equal
    when their rectangles, scores and scales are."""

    def __new__(cls, left, top, width, height, score=1.0, scale=1.0):
        match = super().__new__(cls, left, top, width, height)
        match.score, match.scale = score, scale
        return match

    x = property(lambda self: self.left)
    y = property(lambda self: self.top)

    @property
    def center(self):
        return (self.left + self.width // 2, self.top + self.height // 2)

    def __getnewargs__(self):
        return (self.left, self.top, self.width, self.height, self.score, self.scale)

    def __eq__(self, other):
        if isinstance(other, Match):
            return tuple(self) == tuple(other) and (self.score, self.scale) == (other.score, other.scale)
        return tuple.__eq__(self, other)

    def __ne__(self, other):
        equal = self.__eq__(other)
        return equal if equal is NotImplemented else not equal

    # Equal to its 4-tuple, so hashed as it.
    __hash__ = tuple.__hash__

    def _replace(self, **changes):
        score, scale = changes.pop("score", self.score), changes.pop("scale", self.scale)
        return Match(*super()._replace(**changes), score=score, scale=scale)

    def __repr__(self):
        return "Match(left=%d, top=%d, width=%d, height=%d, score=%r, scale=%r)" % (
            self.left, self.top, self.width, self.height, self.score, self.scale)


def last_reason(lib):
    """The calling thread's reason for its last failing call, "" when the library has none."""
    function = getattr(lib, "imgseek_last_reason", None)
    return function().decode("utf-8", "replace") if function is not None else ""


def _with_reason(error, reason):
    error.reason = reason
    return error


def _failure(lib, status, info, source, template):
    """The exception for a failing status, worded for the inputs' labels, carrying the library's
    reason (info.reason, or the thread's last reason where there is no info)."""
    reason = info.reason.decode("utf-8", "replace") if info is not None else last_reason(lib)
    if status in (_interface.SOURCE_UNDECODABLE, _interface.TEMPLATE_UNDECODABLE):
        which = source if status == _interface.SOURCE_UNDECODABLE else template
        return UndecodableImageError("%s is not an image this library can decode (%s)" % (which.label, reason), reason)
    if status in (_interface.SOURCE_TOO_LARGE, _interface.TEMPLATE_TOO_LARGE):
        which = source if status == _interface.SOURCE_TOO_LARGE else template
        return _with_reason(ImageTooLargeError("%s is too large: %s" % (which.label, reason)), reason)
    if status == _interface.TEMPLATE_LARGER:
        t = (info.template_width, info.template_height)
        s = (info.source_width, info.source_height)
        if reason.startswith("region"):
            message = "%s (%d x %d) does not fit the region searched: %s" % (template.label, t[0], t[1], reason)
        else:
            message = "%s (%d x %d) is larger than %s (%d x %d)" % (template.label, t[0], t[1], source.label, s[0], s[1])
        return _with_reason(TemplateLargerError(message, t, s), reason)
    text = lib.imgseek_status_text(status).decode("ascii")
    if status == _interface.OUT_OF_MEMORY:
        return MemoryError("%s (%s)" % (text, reason) if reason else text)
    return _with_reason(ImageError("%s: %s" % (text.rstrip("."), reason) if reason else text), reason)


def _number(value, name, low=None, high=None):
    if isinstance(value, bool) or not isinstance(value, numbers.Real):
        raise TypeError("%s must be a number, not %r" % (name, value))
    value = float(value)
    if not math.isfinite(value):
        raise ValueError("%s must be a finite number, not %r" % (name, value))
    if (low is not None and value < low) or (high is not None and value > high):
        raise ValueError("%s must lie between %g and %g, not %r" % (name, low, high, value))
    return value


def _count(value, name, minimum):
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError("%s must be a whole number, not %r" % (name, value))
    if value < minimum:
        raise ValueError("%s must be at least %d, not %d" % (name, minimum, value))
    if value > 2**31 - 1:
        raise ValueError("%s must be below 2**31, not %d" % (name, value))
    return int(value)


def _region(value):
    if value is None:
        return None
    try:
        left, top, width, height = value
    except (TypeError, ValueError):
        raise TypeError("region must be (left, top, width, height), not %r" % (value,)) from None
    left, top = _count(left, "region left", -(2**31)), _count(top, "region top", -(2**31))
    return left, top, _count(width, "region width", 1), _count(height, "region height", 1)


def _run(lib, source, template, options):
    """(entries, info) of imgseek_search: the hits as (x, y, width, height, score, scale) at full
    precision, best first, [] on a miss; raises on every failing status."""
    info = _interface.SearchInfo()
    info.size = ctypes.sizeof(info)
    matches = ctypes.POINTER(_interface.MatchEntry)()
    count = ctypes.c_int32(0)
    status = lib.imgseek_search(ctypes.byref(source.image), ctypes.byref(template.image), ctypes.byref(options),
                                ctypes.byref(matches), ctypes.byref(count), ctypes.byref(info))
    if status == _interface.NOT_FOUND:
        return [], info
    if status != _interface.OK:
        raise _failure(lib, status, info, source, template)
    try:
        return [(m.x, m.y, m.width, m.height, m.score, m.scale) for m in matches[:count.value]], info
    finally:
        lib.FreeMemory(matches)


def _rounded(entry):
    # Four decimals, as MatchTemplateBytes writes them.
    x, y, width, height, score, scale = entry
    return Match(x, y, width, height, round(score, 4), scale)


def _scales(value):
    if value is None:
        return None
    try:
        factors = [float(_number(f, "each scale", 0.1, 10.0)) for f in value]
    except TypeError as error:
        if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
            raise TypeError("scales must be a list of numbers, not %r" % (value,)) from None
        raise error
    if not factors:
        raise ValueError("scales must hold at least one factor")
    return (ctypes.c_double * len(factors))(*factors)


def _mask_input(mask):
    """The mask's kind and its image: True for the template's alpha, a grey image, array, file
    path or bytes of an encoded file of the template's size (non-zero takes part)."""
    if mask is True:
        return _interface.MASK_ALPHA, None
    if mask is None or mask is False:
        return _interface.MASK_NONE, None
    if isinstance(mask, (str, os.PathLike, bytes, bytearray)):
        # The library takes a mask as grey pixels: a file is decoded here, with Pillow.
        try:
            from PIL import Image
        except ImportError:
            raise ImageError("a mask given as a file needs Pillow to decode it; pass a grey PIL image or "
                             "numpy array instead") from None
        try:
            opened = Image.open(io.BytesIO(bytes(mask)) if isinstance(mask, (bytes, bytearray)) else os.fspath(mask))
            mask = opened.convert("L")
        except (OSError, ValueError) as error:
            raise ImageError("the mask cannot be read as an image: %s" % error) from None
    mask_input = read_input(mask, "mask", None)
    if mask_input.image.format != _interface.GRAY8:
        raise TypeError("mask must be a grey image or array of the template's size (or True for its alpha)")
    return _interface.MASK_IMAGE, mask_input


def _prepared(template, source, confidence, limit, region, threads, channels, grayscale, mask, scales,
              template_channels, max_overlap=None, threshold=None):
    """(lib, source input, template input, options, what must stay alive) for one search."""
    if threshold is None:
        threshold = _confidence(confidence)
    limit = 0 if limit is None else _count(limit, "limit", 1)
    area = _region(region)
    threads = _count(threads, "threads", 0)
    if not isinstance(grayscale, bool):
        raise TypeError("grayscale must be True or False, not %r" % (grayscale,))
    factors = _scales(scales)
    lib = load_library()
    src = read_input(source, "source", channels)
    tpl = read_input(template, "template", channels if template_channels is None else template_channels)
    mask_kind, mask_input = _mask_input(mask)
    options = _interface.SearchOptions()
    lib.imgseek_search_options_init(ctypes.byref(options))
    options.threshold = threshold
    options.max_results = limit
    options.threads = threads
    if max_overlap is not None:
        options.max_overlap = max_overlap
    if area is not None:
        options.region_x, options.region_y, options.region_width, options.region_height = area
    options.mode = _interface.GRAY if grayscale else _interface.COLOR
    options.mask_kind = mask_kind
    if mask_input is not None:
        options.mask = ctypes.cast(ctypes.pointer(mask_input.image), ctypes.c_void_p)
    if factors is not None:
        options.scales = ctypes.cast(factors, ctypes.c_void_p)
        options.scale_count = len(factors)
    return lib, src, tpl, options, (mask_input, factors)


def _confidence(value):
    # The C interface's rule, as the tool keeps it too: any finite number; -1 or less keeps every
    # placement, above 1 none.
    return _number(value, "confidence")


def locate_all(template, source, confidence=0.9, limit=None, region=None, threads=0, channels=None,
               grayscale=True, mask=None, scales=None, template_channels=None):
    """Every placement of `template` in `source` scoring at least `confidence`, best first, with
    placements that overlap a better one by more than half the template's area dropped; an empty
    list when nothing qualifies.

    Images are paths, bytes of an encoded file, PIL images, numpy uint8 arrays or other 2-D / 3-D
    pixel buffers (memoryviews, objects with __array_interface__). `channels` names a colour
    array's order for the source: "RGB" by default, "BGR" / "BGRA" for OpenCV arrays and BGRA
    screen grabs; `template_channels` the template's (default: the same). `confidence` is any
    finite number: -1 or less keeps every placement, above 1 none. `limit`: at most this many, the
    best. `region=(left, top, width, height)`: search only there (coordinates stay the
    source's). `threads`: cap the threads of this call (0: all; a count above the processors
    this process may use is taken as that many, the answer the same). `grayscale=False`
    compares colour (R, G and B each). `mask=True` lets only the template's pixels with alpha of
    128 or more take part (a PIL RGBA image, an H x W x 4 array, or a PNG with alpha); a grey
    image, array, file path or file bytes of the template's size as `mask` lets its non-zero
    pixels take part. `scales=[0.8, 1, 1.25, 1.5]` also tries the template resized by each
    factor (for HiDPI screens); each match's `.scale` says which. Raises ImageError
    (UndecodableImageError, ImageTooLargeError, TemplateLargerError), with the library's
    `reason`, for an input the library cannot use, TypeError / ValueError for a bad argument."""
    lib, src, tpl, options, keep = _prepared(template, source, confidence, limit, region, threads, channels,
                                             grayscale, mask, scales, template_channels)
    entries, _ = _run(lib, src, tpl, options)
    return [_rounded(e) for e in entries]


def _best_of(info):
    if math.isnan(info.best_score):
        return None
    return Match(info.best_x, info.best_y, info.template_width, info.template_height, round(info.best_score, 4))


def best(template, source, region=None, threads=0, channels=None, grayscale=True, mask=None, scales=None,
         template_channels=None):
    """The best placement of `template` in `source`, whatever its score, as a Match; None when no
    placement could be scored (a flat source, say). The arguments are locate_all's."""
    if scales is not None:
        # The best of a multi-scale search is the first hit when every placement is kept.
        hits = locate_all(template, source, -1.0, 1, region, threads, channels, grayscale, mask, scales,
                          template_channels)
        return hits[0] if hits else None
    # Above 1 no placement is kept: the call only scores them, and the info has the best.
    lib, src, tpl, options, keep = _prepared(template, source, None, None, region, threads, channels, grayscale,
                                             mask, None, template_channels, threshold=2.0)
    _, info = _run(lib, src, tpl, options)
    return _best_of(info)


def locate(template, source, confidence=0.9, region=None, threads=0, channels=None, grayscale=True, mask=None,
           scales=None, template_channels=None, raise_on_miss=False):
    """The best placement of `template` in `source` scoring at least `confidence`, or None (with
    `raise_on_miss=True`, NotFoundError carrying `.best`); the other arguments are locate_all's."""
    lib, src, tpl, options, keep = _prepared(template, source, confidence, 1, region, threads, channels,
                                             grayscale, mask, scales, template_channels)
    entries, info = _run(lib, src, tpl, options)
    if entries:
        return _rounded(entries[0])
    if not raise_on_miss:
        return None
    nearest = _best_of(info) if scales is None else best(template, source, region, threads, channels, grayscale,
                                                          mask, scales, template_channels)
    raise NotFoundError("the template reaches no placement scoring %g or more (the best scores %s)"
                        % (options.threshold, "none" if nearest is None else "%.4f" % nearest.score), nearest)


def _borders(border):
    kinds = {"zero": _interface.BORDER_ZERO, "replicate": _interface.BORDER_REPLICATE}
    if border not in kinds:
        raise ValueError("border must be 'zero' or 'replicate', not %r" % (border,))
    return kinds[border]


def _edge_pixels(image, low, high, border, channels):
    """(pixels as bytes, width, height) from imgseek_edges."""
    lib = load_library()
    img = read_input(image, "image", channels)
    options = _interface.EdgeOptions()
    lib.imgseek_edge_options_init(ctypes.byref(options))
    options.low, options.high, options.border = low, high, border
    pixels = ctypes.POINTER(ctypes.c_uint8)()
    width, height = ctypes.c_int32(0), ctypes.c_int32(0)
    status = lib.imgseek_edges(ctypes.byref(img.image), ctypes.byref(options), ctypes.byref(pixels),
                               ctypes.byref(width), ctypes.byref(height))
    if status != _interface.OK:
        raise _failure(lib, status, None, img, img)
    try:
        return ctypes.string_at(pixels, width.value * height.value), width.value, height.value
    finally:
        lib.FreeMemory(pixels)


def _grey_bmp(pixels, width, height):
    """An 8-bit grey BMP file laid out as the library writes one: the headers, a 256-entry grey
    palette, the rows bottom-up, each padded with zeros to a multiple of 4 bytes."""
    stride = (width + 3) & ~3
    offset = 14 + 40 + 1024
    size = offset + stride * height
    header = struct.pack("<2sIHHI", b"BM", size, 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, stride * height, 0, 0, 0, 0)
    palette = b"".join(bytes((i, i, i, 0)) for i in range(256))
    padding = bytes(stride - width)
    rows = b"".join(pixels[y * width:(y + 1) * width] + padding for y in range(height - 1, -1, -1))
    return header + info + palette + rows


def edges(image, low=50.0, high=150.0, border="zero", channels=None):
    """The Canny edge map of `image` as the bytes of an 8-bit grey BMP file: white (255) edges on
    black, same size. Thresholds on the gradient-magnitude scale (0 to about 1442), either order.
    `border="replicate"` reads the image as extended by its outermost pixels, so a flat image has
    no edges (the default draws the frame that GetCannyBmp draws)."""
    low, high = _number(low, "low"), _number(high, "high")
    kind = _borders(border)
    pixels, width, height = _edge_pixels(image, low, high, kind, channels)
    return _grey_bmp(pixels, width, height)


def edges_array(image, low=50.0, high=150.0, border="zero", channels=None):
    """The edge map's pixels, 0 or 255, top row first: an H x W numpy uint8 array when numpy is
    installed, else (bytes, width, height)."""
    low, high = _number(low, "low"), _number(high, "high")
    pixels, width, height = _edge_pixels(image, low, high, _borders(border), channels)
    try:
        import numpy
    except ImportError:
        return pixels, width, height
    return numpy.frombuffer(pixels, dtype=numpy.uint8).reshape(height, width).copy()
