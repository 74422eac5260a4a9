// The monitors of an X screen: RandR 1.5 monitors, else the active CRTCs of RandR 1.2, else the
// whole screen; the scale from the desktop's Xft.dpi.
#pragma once

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "imgseek_screen.h"
#include "screen/screen_backend.h"

namespace imgseek::screen {

// Fills `monitors`, primary first (`desktop` is the whole screen's, for a server without RandR);
// IMGSEEK_OK, or IMGSEEK_SCREEN_UNAVAILABLE with the reason set when the connection fails.
std::int32_t ReadX11Monitors(xcb_connection_t* connection, const xcb_screen_t& screen,
                             const Rect& desktop, std::vector<imgseek_monitor>& monitors);

}  // namespace imgseek::screen
