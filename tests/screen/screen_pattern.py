"""The screen tests' pattern (screen_pattern.cpp) in numpy, and the painter that shows it:
IMGSEEK_SCREEN_PAINT names imgseek_screen_paint, DISPLAY the server the test script started,
IMGSEEK_TEST_MONITORS the monitors it made ("x,y,w,h,name;...", the primary first)."""

import os
import subprocess

import numpy

PAINT = os.environ["IMGSEEK_SCREEN_PAINT"]


def _mix(v):
    v = v ^ (v >> numpy.uint32(16))
    v = v * numpy.uint32(0x85EBCA6B)
    v = v ^ (v >> numpy.uint32(13))
    v = v * numpy.uint32(0xC2B2AE35)
    return v ^ (v >> numpy.uint32(16))


def pattern(left, top, width, height, seed):
    """H x W x 4 BGRA (alpha 255) of the pattern over a desktop rectangle (depth 24 screens)."""
    with numpy.errstate(over="ignore"):
        xs = numpy.arange(left, left + width, dtype=numpy.int64).astype(numpy.uint32)
        ys = numpy.arange(top, top + height, dtype=numpy.int64).astype(numpy.uint32)
        row = _mix(_mix(numpy.uint32(seed)) + ys * numpy.uint32(0x85EBCA77))
        h = _mix((xs[None, :] * numpy.uint32(0x9E3779B1)) ^ row[:, None])
    out = numpy.empty((height, width, 4), dtype=numpy.uint8)
    out[:, :, 0] = h & 255
    out[:, :, 1] = (h >> 8) & 255
    out[:, :, 2] = (h >> 16) & 255
    out[:, :, 3] = 255
    return out


def paint(seed):
    subprocess.run([PAINT, str(seed)], check=True, timeout=60)


def monitors():
    """[(x, y, w, h, name)] as the script made them; [] for the server's own single screen."""
    text = os.environ.get("IMGSEEK_TEST_MONITORS", "")
    found = []
    for entry in filter(None, text.split(";")):
        x, y, w, h, name = entry.split(",")
        found.append((int(x), int(y), int(w), int(h), name))
    return found


def png(bgra):
    """PNG bytes of a BGRA array, through PIL."""
    import io

    from PIL import Image

    buffer = io.BytesIO()
    Image.fromarray(numpy.ascontiguousarray(bgra[:, :, 2::-1])).save(buffer, format="PNG")
    return buffer.getvalue()
