"""pyscreeze's names and behaviour over imgseek, so a script switches by one import line:

    import imgseek.pyscreeze as pyscreeze

locateAll yields every placement scoring strictly above `confidence` (0.999), overlapping ones
included, in reading order (row by row, then column), as Box(left, top, width, height) in the
haystack's coordinates; locate is its first (not the best), or None on a miss. Needles and
haystacks are file names, PIL images or numpy arrays (colour arrays in OpenCV's BGR order).
With USE_IMAGE_NOT_FOUND_EXCEPTION = True a miss raises ImageNotFoundException instead. The
screen functions grab the desktop through imgseek's screen library.
"""

import collections
import math
import time

from ._search import _prepared, _run

Box = collections.namedtuple("Box", "left top width height")
Point = collections.namedtuple("Point", "x y")
RGB = collections.namedtuple("RGB", "red green blue")

GRAYSCALE_DEFAULT = True
# False until the caller sets it: a miss is None (locate) or nothing (locateAll).
USE_IMAGE_NOT_FOUND_EXCEPTION = False


class ImageNotFoundException(Exception):
    """Raised on a miss when USE_IMAGE_NOT_FOUND_EXCEPTION is True."""


def _hits(needleImage, haystackImage, grayscale, limit, region, confidence, channels):
    """The placements scoring strictly above `confidence`, in reading order, at most `limit`;
    raises ImageNotFoundException on a miss when asked to."""
    if grayscale is None:
        grayscale = GRAYSCALE_DEFAULT
    confidence = float(confidence)
    # The library keeps scores at or above its threshold; the next double above `confidence` keeps
    # exactly those above it. Overlap 1 keeps every placement: none shares more than all its area.
    lib, src, tpl, options, keep = _prepared(needleImage, haystackImage, None, None, region, 0, channels,
                                             bool(grayscale), None, None, None, max_overlap=1.0,
                                             threshold=math.nextafter(confidence, math.inf))
    entries, info = _run(lib, src, tpl, options)
    boxes = sorted((y, x, w, h) for x, y, w, h, score, _ in entries if score > confidence)
    if not boxes and USE_IMAGE_NOT_FOUND_EXCEPTION:
        highest = info.best_score if not math.isnan(info.best_score) else float("nan")
        raise ImageNotFoundException("Could not locate the image (highest confidence = %.3f)" % highest)
    if limit is not None:
        boxes = boxes[:max(int(limit), 0)]
    return [Box(x, y, w, h) for y, x, w, h in boxes]


def locateAll(needleImage, haystackImage, grayscale=None, limit=10000, region=None, step=1, confidence=0.999):
    """Every placement of the needle scoring above `confidence`, in reading order (a generator,
    as pyscreeze's). `step` is accepted; every placement is searched."""
    yield from _hits(needleImage, haystackImage, grayscale, limit, region, confidence, "BGR")


def locate(needleImage, haystackImage, **kwargs):
    """The first of locateAll in reading order, or None on a miss."""
    kwargs["limit"] = 1
    boxes = list(locateAll(needleImage, haystackImage, **kwargs))
    return boxes[0] if boxes else None


def center(coords):
    """The centre of a box: Point(left + int(width / 2), top + int(height / 2))."""
    return Point(coords[0] + int(coords[2] / 2), coords[1] + int(coords[3] / 2))


def _grab(region=None):
    from ._screen import grab

    return grab(region=tuple(region) if region is not None else None)


def screenshot(imageFilename=None, region=None):
    """The screen (or `region` of it) as a PIL RGB image, saved as `imageFilename` when given."""
    from PIL import Image

    pixels = _grab(region)
    height, width = pixels.shape[0], pixels.shape[1]
    image = Image.frombytes("RGB", (width, height), pixels.tobytes(), "raw", "BGRX")
    if imageFilename is not None:
        image.save(imageFilename)
    return image


def _on_screen(search, image, **kwargs):
    # The BGRA grab searched where it lies: no conversion to a PIL image.
    boxes = _hits(image, _grab(), kwargs.get("grayscale"), kwargs.get("limit", 10000), kwargs.get("region"),
                  kwargs.get("confidence", 0.999), "BGR")
    return search(boxes)


def locateOnScreen(image, minSearchTime=0, **kwargs):
    """Searches new screenshots until the image is found or `minSearchTime` seconds have passed."""
    start = time.time()
    kwargs["limit"] = 1
    while True:
        try:
            boxes = _on_screen(lambda found: found, image, **kwargs)
        except ImageNotFoundException:
            if time.time() - start > minSearchTime:
                raise
            continue
        if boxes:
            return boxes[0]
        if time.time() - start > minSearchTime:
            return None


def locateAllOnScreen(image, **kwargs):
    """Every placement on one screenshot, in reading order."""
    yield from _on_screen(lambda found: found, image, **kwargs)


def locateCenterOnScreen(image, **kwargs):
    """The centre of locateOnScreen's box, or None."""
    coords = locateOnScreen(image, **kwargs)
    return None if coords is None else center(coords)


def pixel(x, y):
    """The screen's colour at (x, y) as RGB."""
    blue, green, red = (int(v) for v in _grab((x, y, 1, 1))[0, 0, :3])
    return RGB(red, green, blue)


def pixelMatchesColor(x, y, expectedRGBColor, tolerance=0):
    """Whether the screen's colour at (x, y) is within `tolerance` of the expected one in each
    channel (alpha too, when the expected colour has four values: the screen's is 255)."""
    pix = pixel(x, y)
    if len(expectedRGBColor) == 3:
        return all(abs(p - e) <= tolerance for p, e in zip(pix, expectedRGBColor))
    if len(expectedRGBColor) == 4:
        return all(abs(p - e) <= tolerance for p, e in zip(tuple(pix) + (255,), expectedRGBColor))
    raise ValueError("Color mode was expected to be length 3 (RGB) or 4 (RGBA), but pixel is length 3 and "
                     "expectedRGBColor is length %d" % len(expectedRGBColor))


__all__ = ["Box", "GRAYSCALE_DEFAULT", "ImageNotFoundException", "Point", "RGB", "USE_IMAGE_NOT_FOUND_EXCEPTION",
           "center", "locate", "locateAll", "locateAllOnScreen", "locateCenterOnScreen", "locateOnScreen", "pixel",
           "pixelMatchesColor", "screenshot"]
