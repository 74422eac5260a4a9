// Draws the test pattern straight onto an X screen's root window. With no window manager and no
// windows (Xvfb as the tests start it), nothing ever covers or repaints the root, so the pixels
// stay after the painter disconnects.
#pragma once

#include <cstdint>
#include <string>

#include <xcb/xcb.h>

namespace imgseek::screen_test {

// The first screen of the connection; paints all of it with the pattern of `seed` (coarse on a
// depth-16 screen). Returns "" or what went wrong.
std::string PaintRoot(xcb_connection_t* connection, std::uint32_t seed);

// Whether the first screen is depth 16 (the pattern is then the coarse one).
bool IsDepth16(xcb_connection_t* connection);

}  // namespace imgseek::screen_test
