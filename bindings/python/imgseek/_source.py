"""Source: one image read once and searched for many templates (imgseek_source_*)."""

import ctypes

from . import _interface
from ._inputs import read_input
from ._library import load_library
from ._search import Match, _count, _failure, _number, _region, _scales


def _declare(lib):
    """Declares the prepared source's functions on a loaded library, once."""
    if getattr(lib, "_imgseek_source_declared", False):
        return
    P = ctypes.POINTER
    lib.imgseek_source_open.argtypes = [P(_interface.Image), P(_interface.SearchOptions), P(ctypes.c_void_p)]
    lib.imgseek_source_open.restype = ctypes.c_int32
    lib.imgseek_source_close.argtypes = [ctypes.c_void_p]
    lib.imgseek_source_close.restype = None
    lib.imgseek_source_search.argtypes = [ctypes.c_void_p, P(_interface.Image), P(_interface.SearchOptions),
                                          P(P(_interface.MatchEntry)), P(ctypes.c_int32), P(_interface.SearchInfo)]
    lib.imgseek_source_search.restype = ctypes.c_int32
    lib.imgseek_source_search_many.argtypes = [ctypes.c_void_p, P(_interface.Image), ctypes.c_int32,
                                               P(_interface.SearchOptions), P(P(_interface.MatchEntry)),
                                               P(ctypes.c_int32)]
    lib.imgseek_source_search_many.restype = ctypes.c_int32
    lib._imgseek_source_declared = True


class _Label:
    """What _failure reads of an input: its label."""

    def __init__(self, label):
        self.label = label


def _matches(entries):
    # Four decimals, as locate_all gives them.
    return [Match(m.x, m.y, m.width, m.height, round(m.score, 4), m.scale) for m in entries]


class Source:
    """An image decoded (or read and reduced) once, to search for many templates:

        with imgseek.Source("screen.png") as screen:
            ok = screen.locate("ok.png")
            hits = screen.locate_many(["ok.png", "cancel.png", "close.png"], confidence=0.8)

    `image` is anything locate takes (`channels` names a colour array's order). The library keeps
    its own copy: the image may change or go once the Source exists. `.locate`, `.locate_all`
    take locate's and locate_all's arguments (without the source) and answer exactly as they do;
    `.locate_many(templates, ...)` gives one list of matches per template, in their order, all
    searched as one piece of work. A Source may be searched from several threads at once; using
    it once closed raises ValueError."""

    def __init__(self, image, channels=None, threads=0):
        threads = _count(threads, "threads", 0)
        self._lib = load_library()
        _declare(self._lib)
        self._channels = channels
        src = read_input(image, "source", channels)
        self._label = src
        options = _interface.SearchOptions()
        self._lib.imgseek_search_options_init(ctypes.byref(options))
        options.threads = threads
        handle = ctypes.c_void_p()
        status = self._lib.imgseek_source_open(ctypes.byref(src.image), ctypes.byref(options), ctypes.byref(handle))
        if status != _interface.OK:
            raise _failure(self._lib, status, None, src, src)
        # Only the label stays: the library does not read the pixels again.
        self._label = _Label(src.label)
        self._handle = handle

    def close(self):
        """Releases the library's copy; closing twice does nothing."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle is not None and handle.value:
            self._lib.imgseek_source_close(handle)

    def __enter__(self):
        self._open_handle()
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __del__(self):
        self.close()

    def _open_handle(self):
        if getattr(self, "_handle", None) is None:
            raise ValueError("the Source is closed")
        return self._handle

    def _options(self, confidence, limit, region, threads, grayscale, mask, scales):
        """The search options and the inputs they point into (kept alive by the caller)."""
        threshold = _number(confidence, "confidence", -1.0, 1.0)
        limit = 0 if limit is None else _count(limit, "limit", 1)
        area = _region(region)
        threads = _count(threads, "threads", 0)
        if not isinstance(grayscale, bool):
            raise TypeError("grayscale must be True or False, not %r" % (grayscale,))
        factors = _scales(scales)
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
        self._lib.imgseek_search_options_init(ctypes.byref(options))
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
        return options, (mask_input, factors)

    def _search_one(self, handle, tpl, options):
        info = _interface.SearchInfo()
        info.size = ctypes.sizeof(info)
        entries = ctypes.POINTER(_interface.MatchEntry)()
        count = ctypes.c_int32(0)
        status = self._lib.imgseek_source_search(handle, ctypes.byref(tpl.image), ctypes.byref(options),
                                                 ctypes.byref(entries), ctypes.byref(count), ctypes.byref(info))
        if status == _interface.NOT_FOUND:
            return []
        if status != _interface.OK:
            raise _failure(self._lib, status, info, self._label, tpl)
        try:
            return _matches(entries[:count.value])
        finally:
            self._lib.FreeMemory(entries)

    def locate_all(self, template, confidence=0.9, limit=None, region=None, threads=0, channels=None,
                   grayscale=True, mask=None, scales=None):
        """locate_all(template, source, ...) for this source."""
        handle = self._open_handle()
        options, keep = self._options(confidence, limit, region, threads, grayscale, mask, scales)
        tpl = read_input(template, "template", channels if channels is not None else self._channels)
        matches = self._search_one(handle, tpl, options)
        del keep
        return matches

    def locate(self, template, confidence=0.9, region=None, threads=0, channels=None, grayscale=True, mask=None,
               scales=None):
        """locate(template, source, ...) for this source: the best match or None."""
        matches = self.locate_all(template, confidence, limit=1, region=region, threads=threads, channels=channels,
                                  grayscale=grayscale, mask=mask, scales=scales)
        return matches[0] if matches else None

    def locate_many(self, templates, confidence=0.9, limit=None, region=None, threads=0, channels=None,
                    grayscale=True, mask=None, scales=None):
        """One list of matches per template (locate_all's answer for each, `limit` applying to
        each), searched as one piece of work."""
        handle = self._open_handle()
        if isinstance(templates, (str, bytes)) or not hasattr(templates, "__iter__"):
            raise TypeError("templates must be a list of images, not %r" % (templates,))
        options, keep = self._options(confidence, limit, region, threads, grayscale, mask, scales)
        inputs = [read_input(t, "template %d" % i, channels if channels is not None else self._channels)
                  for i, t in enumerate(templates)]
        if not inputs:
            return []
        images = (_interface.Image * len(inputs))(*[t.image for t in inputs])
        counts = (ctypes.c_int32 * len(inputs))()
        entries = ctypes.POINTER(_interface.MatchEntry)()
        status = self._lib.imgseek_source_search_many(handle, images, len(inputs), ctypes.byref(options),
                                                      ctypes.byref(entries), counts)
        if status == _interface.NOT_FOUND:
            return [[] for _ in inputs]
        if status != _interface.OK:
            # The call does not say which template failed: searched alone, the first that fails
            # raises its own error.
            for t in inputs:
                self._search_one(handle, t, options)
            raise _failure(self._lib, status, None, self._label, inputs[0])
        del keep
        try:
            answer, at = [], 0
            for n in counts:
                answer.append(_matches(entries[at:at + n]))
                at += n
            return answer
        finally:
            self._lib.FreeMemory(entries)
