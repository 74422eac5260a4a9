/*
 * imgseek_screen: pixels of the desktop for the search, from a library of its own beside the core
 * (libimgseek_screen.so, imgseek_screen.dll). The core does not depend on it; a program that only
 * searches files never loads it.
 *
 * Where it captures:
 * - X11 (and XWayland): xcb, through an MIT-SHM segment kept by the screen for repeated grabs, or
 *   plain GetImage where shared memory cannot be had (a remote display, a server without the
 *   extension). Monitors come from RandR (its 1.5 monitors where present, so `xrandr --setmonitor`
 *   splits the desktop; else the active CRTCs; else the whole screen). The scale is the desktop's
 *   Xft.dpi / 96 (RESOURCE_MANAGER), 1.0 without it; X has one scale for every monitor.
 * - Windows: DXGI Desktop Duplication where it serves the grab (Windows 8 and later, a local
 *   console session, unrotated monitors), else GDI, BitBlt from the screen's DC over the virtual
 *   screen; IMGSEEK_SCREEN_GDI=1 in the environment forces GDI. Per-monitor DPI aware for the
 *   length of each call (the calling thread's awareness is set and restored where Windows has
 *   SetThreadDpiAwarenessContext); monitors from EnumDisplayMonitors, their scale from
 *   GetDpiForMonitor where shcore.dll has it, else 1.0. The virtual desktop is the monitors'
 *   bounding box (SM_XVIRTUALSCREEN, ...).
 * - A Wayland session without X (WAYLAND_DISPLAY set, DISPLAY not): IMGSEEK_SCREEN_UNAVAILABLE, and
 *   the reason names what would be needed (an X server such as XWayland, or the desktop portal,
 *   which this library does not use). macOS is not built.
 *
 * Coordinates are the virtual desktop's pixels: on X11 the root window's (0, 0 at its top-left,
 * whatever part of it the monitors cover); on Windows the virtual screen's, whose left or top may
 * be negative when a monitor lies left of or above the primary one. A grab's rectangle must lie
 * inside the virtual desktop.
 *
 * Threads: one screen serves one thread at a time (a caller shares it under its own lock); several
 * screens may be used at once from different threads.
 *
 * Reasons: a failing call leaves a sentence on the calling thread, read with
 * imgseek_screen_last_reason(); there is no screen to hold it when imgseek_screen_open fails.
 */
#ifndef IMGSEEK_SCREEN_H
#define IMGSEEK_SCREEN_H

#include <stdint.h>

#include "imgseek.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct imgseek_screen imgseek_screen; /* a connection kept for repeated grabs */

typedef struct imgseek_monitor {
  int32_t x, y, width, height; /* in the virtual desktop's pixels; x, y may be negative */
  int32_t primary;             /* 1 for the primary monitor */
  double scale;                /* the desktop's scale factor for it (1.0, 1.25, 2.0, ...) */
  char name[64]; /* UTF-8, NUL-terminated (X: the RandR name; Windows: \\.\DISPLAY1) */
} imgseek_monitor;

/*
 * Opens a connection to the desktop. `display` names an X display (":1", "host:0"); NULL or ""
 * is the session's own ($DISPLAY). On Windows it must be NULL or "". On IMGSEEK_OK, *screen is
 * the connection (close it with imgseek_screen_close); otherwise NULL, with
 * IMGSEEK_SCREEN_UNAVAILABLE when there is no display to capture, IMGSEEK_INVALID_ARGUMENT for a
 * null `screen`, IMGSEEK_OUT_OF_MEMORY.
 */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_open(const char* display, /* NULL: the default */
                                                     imgseek_screen** screen);

/* Closes the connection and releases its buffers (a grab's pixels become invalid). NULL: nothing.
 */
IMGSEEK_API void IMGSEEK_CALL imgseek_screen_close(imgseek_screen* screen);

/*
 * The monitors as they are now: on IMGSEEK_OK, *monitors is a block of *count entries (at least
 * one), the primary first, then the others in the system's order; release it with FreeMemory (the
 * core library's export). Otherwise NULL and 0.
 */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_monitors(imgseek_screen* screen,
                                                         imgseek_monitor** monitors,
                                                         int32_t* count);

/* A BGRA32 image of the rectangle (width 0: the whole virtual desktop) into a buffer the screen
 * owns, valid until the next grab or the close. */
/*
 * Alpha is 255 everywhere; *image is {pixels, 0, IMGSEEK_BGRA32, width, height, stride} and goes to
 * imgseek_search as it is. With width 0, x, y and height are ignored and the image covers the
 * virtual desktop (its top-left pixel is the desktop's left, top: see imgseek_screen_monitors for
 * where that is). A rectangle with a negative size, a zero height, or any pixel outside the
 * virtual desktop is IMGSEEK_INVALID_ARGUMENT; a capture the system refuses is
 * IMGSEEK_SCREEN_UNAVAILABLE. On failure *image is zeroed.
 */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_grab(imgseek_screen* screen, int32_t x, int32_t y,
                                                     int32_t width, int32_t height,
                                                     imgseek_image* image);

/* Why the calling thread's last failing screen call failed: an English sentence in a buffer of
 * that thread, valid until its next screen call; "" after a call that succeeded; never null. */
IMGSEEK_API const char* IMGSEEK_CALL imgseek_screen_last_reason(void);

#ifdef __cplusplus
}
#endif

#endif /* IMGSEEK_SCREEN_H */
