"""imgseek: template search and Canny edge maps, over ctypes.

    import imgseek
    hit = imgseek.locate("icon.png", "screen.png", confidence=0.9)
    if hit:
        print(hit.x, hit.y, hit.score, hit.center)
    for hit in imgseek.locate_all("icon.png", "screen.png", confidence=0.8):
        ...
    open("edges.bmp", "wb").write(imgseek.edges("screen.png", 50, 150))

Images are paths, bytes of an encoded file, PIL images or numpy uint8 arrays (passed as their
pixels, without encoding), 2-D or 3-D buffers (memoryviews, objects with __array_interface__),
or objects with a PIL-style save(). `import imgseek.pyscreeze as pyscreeze` serves scripts
written for pyscreeze.
"""

from ._errors import (ImageError, ImageTooLargeError, LibraryNotFoundError, NotFoundError, TemplateLargerError,
                      UndecodableImageError)
from ._library import load_library
from ._search import Match, best, edges, edges_array, locate, locate_all
from ._source import Source
from ._screen import (Monitor, ScreenUnavailableError, grab, locate_all_on_screen, locate_center_on_screen,
                      locate_on_screen, monitors, wait)



def __getattr__(name):
    # The version is the loaded library's own (written once, in its header).
    if name == "__version__":
        return load_library().imgseek_version_string().decode("ascii")
    raise AttributeError("module 'imgseek' has no attribute %r" % name)


__all__ = ["Match", "NotFoundError", "best", "ImageError", "ImageTooLargeError", "LibraryNotFoundError", "TemplateLargerError",
           "UndecodableImageError", "edges", "edges_array", "load_library", "locate", "locate_all",
           "Monitor", "ScreenUnavailableError", "grab", "locate_all_on_screen", "locate_center_on_screen",
           "locate_on_screen", "monitors", "wait", "Source"]
