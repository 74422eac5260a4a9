"""Turning the accepted kinds of input into the library's image descriptions.

Paths and bytes go in as encoded files. PIL images and numpy arrays go in as their pixels, with
no encoding: a PIL image as tobytes() in its own mode (converted only where the mode has no
pixel format of the library's), a C-contiguous uint8 array where it lies.
"""

import ctypes
import io
import os

from . import _interface
from ._errors import ImageError

_MAX_LENGTH = 2**31 - 1  # the library takes 32-bit file lengths

# PIL modes passed as they are, and the library's format for each.
_PIL_FORMATS = {"L": _interface.GRAY8, "RGB": _interface.RGB24, "RGBA": _interface.RGBA32,
                "RGBX": _interface.RGBA32}
# PIL modes with a lossless or well-defined 8-bit form to convert to first.
_PIL_CONVERSIONS = {"1": "L", "P": "RGBA", "PA": "RGBA", "LA": "RGBA", "La": "RGBA", "RGBa": "RGBA",
                    "CMYK": "RGB", "YCbCr": "RGB", "LAB": "RGB", "HSV": "RGB"}
# A colour array's channel order, as the caller names it: the colour letters decide; a fourth
# letter (alpha or padding) is allowed on either, so one `channels` serves a BGRA screen grab
# and a BGR template alike. Grey arrays have no order.
_ARRAY_CHANNELS = {3: {"RGB": _interface.RGB24, "BGR": _interface.BGR24},
                   4: {"RGB": _interface.RGBA32, "BGR": _interface.BGRA32}}
_ORDERS = ("RGB", "BGR", "RGBA", "BGRA", "RGBX", "BGRX")


class Input:
    """An imgseek_image, what keeps its bytes alive while the library reads them, and how
    messages name it. `alpha` tells whether the pixels carry an alpha channel."""

    def __init__(self, image, keep, label, alpha=False):
        self.image = image
        self.keep = keep
        self.label = label
        self.alpha = alpha


def _encoded(data, label):
    if not data:
        raise ImageError("%s is empty" % label)
    if len(data) > _MAX_LENGTH:
        raise ImageError("%s is %d bytes long; the library takes at most %d" % (label, len(data), _MAX_LENGTH))
    return Input(_interface.encoded(data), data, label)


def _pixels(pointer, keep, fmt, width, height, stride, label, alpha):
    image = _interface.Image()
    image.data = pointer
    image.length = 0
    image.format = fmt
    image.width = width
    image.height = height
    image.stride = stride
    return Input(image, keep, label, alpha)


def _is_pil_image(obj):
    return all(hasattr(obj, name) for name in ("mode", "size", "tobytes", "convert"))


def _is_array(obj):
    return hasattr(obj, "__array_interface__") and hasattr(obj, "strides") and hasattr(obj, "dtype")


def _from_pil(image, label):
    mode = image.mode
    if mode not in _PIL_FORMATS:
        target = _PIL_CONVERSIONS.get(mode)
        if target is None:
            raise ImageError("%s has PIL mode %r, which has no 8-bit form the library can take; convert it "
                             "to 'L', 'RGB' or 'RGBA' first (for 16-bit or float pixels, scale them to 0-255)"
                             % (label, mode))
        image = image.convert(target)
        mode = target
    width, height = image.size
    data = image.tobytes()
    buffer = ctypes.c_char_p(data)
    return _pixels(ctypes.cast(buffer, ctypes.c_void_p), data, _PIL_FORMATS[mode], width, height, 0, label,
                   mode == "RGBA")


def _from_array(array, label, channels):
    if str(array.dtype) != "uint8":
        raise TypeError("%s must be an array of uint8 pixels, not %s" % (label, array.dtype))
    if array.ndim == 2:
        count = 1
    elif array.ndim == 3 and array.shape[2] in (1, 3, 4):
        count = array.shape[2]
    else:
        raise ValueError("%s must be H x W, H x W x 3 or H x W x 4, not %s" % (label, "x".join(map(str, array.shape))))
    order = "RGB" if channels is None else channels
    if not isinstance(order, str) or order.upper() not in _ORDERS:
        raise ValueError("channels=%r is not a channel order; use one of %s" % (channels, ", ".join(_ORDERS)))
    fmt = _interface.GRAY8 if count == 1 else _ARRAY_CHANNELS[count][order.upper()[:3]]
    height, width = array.shape[0], array.shape[1]
    if height == 0 or width == 0:
        raise ImageError("%s has no pixels" % label)
    # Rows may lie anywhere (a view, a flipped array): only the pixels of each row must be packed.
    pixel_step = array.strides[1]
    channel_step = array.strides[2] if array.ndim == 3 else 1
    if pixel_step != count or channel_step != 1 or abs(array.strides[0]) < width * count:
        import numpy  # an array that is not numpy's needs no copy here: it was packed above

        array = numpy.ascontiguousarray(array)
    stride = array.strides[0]
    if stride > 2**31 - 1 or stride < -(2**31):
        raise ImageError("%s has rows %d bytes apart; the library takes 32-bit strides" % (label, stride))
    pointer = ctypes.c_void_p(array.__array_interface__["data"][0])
    return _pixels(pointer, array, fmt, width, height, stride, label, fmt in (_interface.RGBA32, _interface.BGRA32))


def _shaped_buffer(obj):
    """A memoryview of `obj` when it exposes the buffer protocol with a 2-D or 3-D shape of
    bytes (pixels), else None (bytes-like data of one dimension is an encoded file)."""
    try:
        view = obj if isinstance(obj, memoryview) else memoryview(obj)
    except TypeError:
        return None
    if view.ndim not in (2, 3) or view.itemsize != 1 or view.format not in ("B", "b", "c"):
        return None
    return view


def _from_buffer(view, label, channels):
    """Pixels from a 2-D or 3-D memoryview, copied into rows packed in C order."""
    height, width = view.shape[0], view.shape[1]
    count = view.shape[2] if view.ndim == 3 else 1
    if count not in (1, 3, 4):
        raise ValueError("%s must be H x W, H x W x 3 or H x W x 4, not %s" % (label, "x".join(map(str, view.shape))))
    if height == 0 or width == 0:
        raise ImageError("%s has no pixels" % label)
    order = "RGB" if channels is None else channels
    if not isinstance(order, str) or order.upper() not in _ORDERS:
        raise ValueError("channels=%r is not a channel order; use one of %s" % (channels, ", ".join(_ORDERS)))
    fmt = _interface.GRAY8 if count == 1 else _ARRAY_CHANNELS[count][order.upper()[:3]]
    data = view.tobytes()
    pointer = ctypes.cast(ctypes.c_char_p(data), ctypes.c_void_p)
    return _pixels(pointer, data, fmt, width, height, width * count, label, fmt in (_interface.RGBA32, _interface.BGRA32))


def _label(role, kind):
    # "the image", not "the image image", for the edge map's one input.
    return "the %s" % role if role == kind else "the %s %s" % (role, kind)


def read_input(image, role, channels=None):
    """`image` is a path (str or os.PathLike), bytes-like data of an encoded file, a PIL image, a
    numpy uint8 array (H x W grey, H x W x 3 or x 4 colour in the order `channels` names: RGB by
    default, "BGR" / "BGRA" for OpenCV arrays and BGRA screen grabs), or an object with a PIL-style
    save(file, format="PNG"). `role` names it in messages ("source", "template")."""
    if isinstance(image, (bytes, bytearray)):
        return _encoded(bytes(image), _label(role, "image"))
    if isinstance(image, memoryview):
        if image.ndim in (2, 3):
            view = _shaped_buffer(image)
            if view is None:
                raise TypeError("%s must hold bytes (uint8), not items of format %r" % (_label(role, "buffer"),
                                                                                        image.format))
            return _from_buffer(view, _label(role, "buffer"), channels)
        return _encoded(image.tobytes(), _label(role, "image"))
    if isinstance(image, (str, os.PathLike)):
        path = os.fspath(image)
        label = "%s '%s'" % (role, path)
        try:
            with open(path, "rb") as file:
                data = file.read()
        except OSError as error:
            raise ImageError("cannot read %s: %s" % (label, error.strerror or error)) from None
        return _encoded(data, label)
    if _is_array(image):
        return _from_array(image, _label(role, "array"), channels)
    if _is_pil_image(image):
        return _from_pil(image, _label(role, "image"))
    if hasattr(image, "__array_interface__"):
        # An array of another library: numpy reads its description (no copy where none is needed).
        try:
            import numpy
        except ImportError:
            view = _shaped_buffer(image)
            if view is None:
                raise TypeError("%s has __array_interface__ but numpy is not installed to read it"
                                % _label(role, "array")) from None
            return _from_buffer(view, _label(role, "array"), channels)
        return _from_array(numpy.asarray(image), _label(role, "array"), channels)
    view = _shaped_buffer(image)
    if view is not None:
        return _from_buffer(view, _label(role, "buffer"), channels)
    if callable(getattr(image, "save", None)):
        buffer = io.BytesIO()
        image.save(buffer, format="PNG")
        return _encoded(buffer.getvalue(), _label(role, "image"))
    raise TypeError("%s must be a path, bytes, a PIL image, a numpy array or an image with save(), not %s"
                    % (role, type(image).__name__))
