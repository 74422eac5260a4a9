"""imgseek: template search and Canny edge maps, over ctypes.

    import imgseek
    hit = imgseek.locate("icon.png", "screen.png", confidence=0.9)
    if hit:
        print(hit.x, hit.y, hit.score, hit.center)
    for hit in imgseek.locate_all("icon.png", "screen.png", confidence=0.8):
        ...
    open("edges.bmp", "wb").write(imgseek.edges("screen.png", 50, 150))

Images are paths, bytes of an encoded file, or objects with a PIL-style save() (a PIL image).
"""

from ._errors import ImageError, LibraryNotFoundError
from ._library import load_library
from ._search import Match, edges, locate, locate_all



def __getattr__(name):
    # The version is the loaded library's own (written once, in its header).
    if name == "__version__":
        return load_library().imgseek_version_string().decode("ascii")
    raise AttributeError("module 'imgseek' has no attribute %r" % name)


__all__ = ["Match", "ImageError", "LibraryNotFoundError", "edges", "load_library", "locate", "locate_all"]
