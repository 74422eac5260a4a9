"""The package's exceptions."""


class ImageError(ValueError):
    """An input that the library cannot work on: empty, not decodable, or a template larger than the source."""


class LibraryNotFoundError(OSError):
    """The shared library could not be loaded from any of the places tried."""
