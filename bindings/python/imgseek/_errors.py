"""The package's exceptions: one class for each way the library can refuse an input, all under
ImageError (a ValueError), so `except imgseek.ImageError` catches every one."""


class ImageError(ValueError):
    """An input that the library cannot work on."""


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
