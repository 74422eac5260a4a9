"""Turning the accepted kinds of input into encoded image bytes."""

import io
import os

from ._errors import ImageError

_MAX_LENGTH = 2**31 - 1  # the library takes 32-bit lengths


class Input:
    """Encoded bytes and how messages name them."""

    def __init__(self, data, label):
        self.data = data
        self.label = label


def read_input(image, role):
    """`image` is a path (str or os.PathLike), bytes-like data of an encoded file, or an object with
    a PIL-style save(file, format="PNG"). `role` names it in messages ("source", "template")."""
    if isinstance(image, (bytes, bytearray, memoryview)):
        data, label = bytes(image), "the %s image" % role
    elif isinstance(image, (str, os.PathLike)):
        path = os.fspath(image)
        label = "%s '%s'" % (role, path)
        try:
            with open(path, "rb") as file:
                data = file.read()
        except OSError as error:
            raise ImageError("cannot read %s: %s" % (label, error.strerror or error)) from None
    elif callable(getattr(image, "save", None)):
        buffer = io.BytesIO()
        image.save(buffer, format="PNG")
        data, label = buffer.getvalue(), "the %s image" % role
    else:
        raise TypeError("%s must be a path, bytes or an image with save(), not %s" % (role, type(image).__name__))
    if not data:
        raise ImageError("%s is empty" % label)
    if len(data) > _MAX_LENGTH:
        raise ImageError("%s is %d bytes long; the library takes at most %d" % (label, len(data), _MAX_LENGTH))
    return Input(data, label)
