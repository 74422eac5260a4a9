"""Screen grabs and searches on the X server in DISPLAY (scripts/bench-screen.sh starts one for
each size), side by side with Pillow's ImageGrab.grab(xdisplay=...) on the same server. Prints
medians; asserts nothing about time.

Rows, for the whole screen:
  imgseek.grab()            the library's grab and the copy into a new numpy array
  library grab, no copy     imgseek_screen_grab alone (the buffer stays the screen's)
  Pillow ImageGrab.grab     Pillow's X11 grab into an RGB image
and for a search of a 48 x 32 piece of the screen:
  locate_on_screen          one call: grab and search
  grab + locate             imgseek.grab(), then imgseek.locate on its pixels
  bare grab + locate        the library's grab, then imgseek.locate on its buffer where it lies
"""

import ctypes
import statistics
import sys
import time

import imgseek
from imgseek import _interface
from imgseek._screen import _screen

ROUNDS = int(sys.argv[1]) if len(sys.argv) > 1 else 15


def median_ms(call, rounds=ROUNDS):
    call()  # warm: the connection, the shared segment, the pages
    times = []
    for _ in range(rounds):
        started = time.perf_counter()
        call()
        times.append((time.perf_counter() - started) * 1000)
    return statistics.median(times)


def raw_grab():
    with _screen.lock:
        lib, handle = _screen.open()
        image = _interface.Image()
        if lib.imgseek_screen_grab(handle, 0, 0, 0, 0, ctypes.byref(image)) != 0:
            raise RuntimeError(lib.imgseek_screen_last_reason())


def bare_grab_and_locate(piece):
    from imgseek._screen import _grab_view

    with _screen.lock:
        view, _, _ = _grab_view(*_screen.open(), None, None)
        return imgseek.locate(piece, view, channels="BGRA")


def main():
    from PIL import ImageGrab

    display = __import__("os").environ["DISPLAY"]
    height, width, _ = imgseek.grab().shape
    label = "%dx%d" % (width, height)
    ours = median_ms(imgseek.grab)
    raw = median_ms(raw_grab)
    pillow = median_ms(lambda: ImageGrab.grab(xdisplay=display))
    print("%-10s imgseek.grab() %8.2f ms   library grab, no copy %8.2f ms   Pillow ImageGrab.grab %8.2f ms"
          "   ratio imgseek.grab()/Pillow %.2fx" % (label, ours, raw, pillow, ours / pillow))

    piece = imgseek.grab(region=(width // 2, height // 2, 48, 32))
    one_call = median_ms(lambda: imgseek.locate_on_screen(piece))
    two_steps = median_ms(lambda: imgseek.locate(piece, imgseek.grab(), channels="BGRA"))
    bare = median_ms(lambda: bare_grab_and_locate(piece))
    print("%-10s locate_on_screen %8.2f ms   grab + locate %8.2f ms (ratio %.2fx)   bare grab + locate %8.2f ms"
          " (ratio %.2fx)" % (label, one_call, two_steps, one_call / two_steps, bare, one_call / bare))


if __name__ == "__main__":
    main()
