"""The package's exceptions: one class for each way the library can refuse an input, all under
ImageError (a ValueError), so `except imgseek.ImageError` catches every one."""


class ImageError(ValueError):
    """An input that the library cannot work on; `reason` is the library's own (which argument
    or image and why), "" where the package refused before calling it."""

    reason = ""


class UndecodableImageError(ImageError):
    """The bytes are not an image the library's decoder reads; `reason` is the decoder's word."""

    def __init__(self, message, reason=""):
        super().__init__(message)
        self.reason = reason


class ImageTooLargeError(ImageError):
    """The image has more pixels than the library's ceiling (or the budget asked for)."""


class TemplateLargerError(ImageError):
    """The template is wider or taller than the source (or than the region searched)."""

    def __init__(self, message, template_size=None, source_size=None):
        super().__init__(message)
        self.template_size = template_size
        self.source_size = source_size


class LibraryNotFoundError(OSError):
    """The shared library could not be loaded from any of the places tried."""


class NotFoundError(LookupError):
    """locate(..., raise_on_miss=True) found nothing reaching the confidence; `best` is the best
    placement there was (a Match, or None when no placement could be scored)."""

    def __init__(self, message, best=None):
        super().__init__(message)
        self.best = best
