// Whether this session has an X display to capture, before any connection is tried: a Wayland
// session without XWayland has none, and says so more usefully than a failed connect would.
#pragma once

#include <cstdint>

namespace imgseek::screen {

// IMGSEEK_OK when `display` names one or $DISPLAY is set; else IMGSEEK_SCREEN_UNAVAILABLE with
// the reason set (naming XWayland and the desktop portal when WAYLAND_DISPLAY is set).
std::int32_t CheckSession(const char* display);

// The same over given values (null = unset), for tests.
std::int32_t CheckSessionOf(const char* display, const char* displayVariable,
                            const char* waylandVariable);

}  // namespace imgseek::screen
