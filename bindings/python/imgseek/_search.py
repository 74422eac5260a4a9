"""locate, locate_all, edges and edges_array over the library's exports."""

import ctypes
import math
import numbers
import struct

from . import _interface
from ._errors import ImageError, ImageTooLargeError, TemplateLargerError, UndecodableImageError
from ._inputs import read_input
from ._library import load_library


class Match:
    """A placement of the template, like the Box of the usual screen-automation libraries: it
    unpacks as four values, `left, top, width, height = match`, and has `.left .top .width
    .height` (`.x .y` are `.left .top`), `.score` (-1 to 1, four decimals; a copy scores 1.0),
    `.scale` (1.0) and `.center`."""

    __slots__ = ("left", "top", "width", "height", "score", "scale")

    def __init__(self, left, top, width, height, score, scale=1.0):
        self.left, self.top, self.width, self.height = left, top, width, height
        self.score, self.scale = score, scale

    x = property(lambda self: self.left)
    y = property(lambda self: self.top)

    @property
    def center(self):
        return (self.left + self.width // 2, self.top + self.height // 2)

    def __iter__(self):
        return iter((self.left, self.top, self.width, self.height))

    def __len__(self):
        return 4

    def __getitem__(self, index):
        return (self.left, self.top, self.width, self.height)[index]

    def __eq__(self, other):
        if not isinstance(other, Match):
            return NotImplemented
        return (self.left, self.top, self.width, self.height, self.score, self.scale) == \
            (other.left, other.top, other.width, other.height, other.score, other.scale)

    def __hash__(self):
        return hash((self.left, self.top, self.width, self.height, self.score, self.scale))

    def __repr__(self):
        return "Match(left=%d, top=%d, width=%d, height=%d, score=%r, scale=%r)" % (
            self.left, self.top, self.width, self.height, self.score, self.scale)


def _failure(lib, status, info, source, template):
    """The exception for a failing status, worded for the inputs' labels."""
    reason = info.reason.decode("ascii", "replace") if info is not None else ""
    if status in (_interface.SOURCE_UNDECODABLE, _interface.TEMPLATE_UNDECODABLE):
        which = source if status == _interface.SOURCE_UNDECODABLE else template
        return UndecodableImageError("%s is not an image this library can decode (%s)" % (which.label, reason), reason)
    if status in (_interface.SOURCE_TOO_LARGE, _interface.TEMPLATE_TOO_LARGE):
        which = source if status == _interface.SOURCE_TOO_LARGE else template
        ceiling = 2**27 if ctypes.sizeof(ctypes.c_void_p) >= 8 else 2**25
        return ImageTooLargeError("%s has more pixels than the library's ceiling of %d pixels" % (which.label, ceiling))
    if status == _interface.TEMPLATE_LARGER:
        t = (info.template_width, info.template_height)
        s = (info.source_width, info.source_height)
        return TemplateLargerError("%s (%d x %d) is larger than %s (%d x %d)" % (template.label, t[0], t[1], source.label,
                                                                                 s[0], s[1]), t, s)
    if status == _interface.OUT_OF_MEMORY:
        return MemoryError(lib.imgseek_status_text(status).decode("ascii"))
    return ValueError(lib.imgseek_status_text(status).decode("ascii"))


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


def _search(lib, source, template, options, keep=None):
    """The matches of imgseek_search; raises on every failing status."""
    info = _interface.SearchInfo()
    info.size = ctypes.sizeof(info)
    matches = ctypes.POINTER(_interface.MatchEntry)()
    count = ctypes.c_int32(0)
    status = lib.imgseek_search(ctypes.byref(source.image), ctypes.byref(template.image), ctypes.byref(options),
                                ctypes.byref(matches), ctypes.byref(count), ctypes.byref(info))
    if status == _interface.NOT_FOUND:
        return []
    if status != _interface.OK:
        raise _failure(lib, status, info, source, template)
    try:
        # Four decimals, as MatchTemplateBytes writes them.
        return [Match(m.x, m.y, m.width, m.height, round(m.score, 4), m.scale) for m in matches[:count.value]]
    finally:
        lib.FreeMemory(matches)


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


def locate_all(template, source, confidence=0.9, limit=None, region=None, threads=0, channels=None,
               grayscale=True, mask=None, scales=None):
    """Every placement of `template` in `source` scoring at least `confidence`, best first, with
    placements that overlap a better one by more than half the template's area dropped; an empty
    list when nothing qualifies.

    Images are paths, bytes of an encoded file, PIL images or numpy uint8 arrays (`channels`
    names a colour array's order: "RGB" by default, "BGR" / "BGRA" for OpenCV arrays and BGRA
    screen grabs). `limit`: at most this many, the best. `region=(left, top, width, height)`:
    search only there (coordinates stay the source's). `threads`: cap the threads of this call
    (0: all; a count above the processors this process may use is taken as that many, the
    answer the same). `grayscale=False` compares colour (R, G and B each). `mask=True` lets only the
    template's pixels with alpha of 128 or more take part (a PIL RGBA image, an H x W x 4 array,
    or a PNG with alpha); an image or array of the template's size as `mask` lets its non-zero
    pixels take part. `scales=[0.8, 1, 1.25, 1.5]` also tries the template resized by each
    factor (for HiDPI screens); each match's `.scale` says which. Raises ImageError (UndecodableImageError, ImageTooLargeError, TemplateLargerError)
    for an input the library cannot use, TypeError / ValueError for a bad argument."""
    threshold = _number(confidence, "confidence", -1.0, 1.0)
    limit = 0 if limit is None else _count(limit, "limit", 1)
    area = _region(region)
    threads = _count(threads, "threads", 0)
    if not isinstance(grayscale, bool):
        raise TypeError("grayscale must be True or False, not %r" % (grayscale,))
    factors = _scales(scales)
    lib = load_library()
    src = read_input(source, "source", channels)
    tpl = read_input(template, "template", channels)
    mask_input = None
    if mask is True:
        mask_kind = _interface.MASK_ALPHA
    elif mask is None or mask is False:
        mask_kind = _interface.MASK_NONE
    else:
        mask_input = read_input(mask, "mask", None)
        if mask_input.image.format not in (_interface.GRAY8, _interface.ENCODED):
            raise TypeError("mask must be a grey image or array of the template's size (or True for its alpha)")
        mask_kind = _interface.MASK_IMAGE
    options = _interface.SearchOptions()
    lib.imgseek_search_options_init(ctypes.byref(options))
    options.threshold = threshold
    options.max_results = limit
    options.threads = threads
    if area is not None:
        options.region_x, options.region_y, options.region_width, options.region_height = area
    options.mode = _interface.GRAY if grayscale else _interface.COLOR
    options.mask_kind = mask_kind
    if mask_input is not None:
        options.mask = ctypes.cast(ctypes.pointer(mask_input.image), ctypes.c_void_p)
    if factors is not None:
        options.scales = ctypes.cast(factors, ctypes.c_void_p)
        options.scale_count = len(factors)
    return _search(lib, src, tpl, options, keep=(mask_input, factors))


def locate(template, source, confidence=0.9, region=None, threads=0, channels=None, grayscale=True, mask=None,
           scales=None):
    """The best placement of `template` in `source` scoring at least `confidence`, or None; the
    arguments are locate_all's."""
    matches = locate_all(template, source, confidence, limit=1, region=region, threads=threads, channels=channels,
                         grayscale=grayscale, mask=mask, scales=scales)
    return matches[0] if matches else None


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
