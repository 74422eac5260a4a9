// The monitors of an X screen: RandR 1.5 monitors, else the active CRTCs of RandR 1.2, else the
// whole screen; the scale from the desktop's Xft.dpi.
#pragma once

#include <cstdint>
#include <vector>

#include <xcb/xcb.h>

#include "imgseek_screen.h"

namespace imgseek::screen {

// Fills `monitors`, primary first; IMGSEEK_OK, or IMGSEEK_SCREEN_UNAVAILABLE with the reason set
// when the connection fails.
std::int32_t ReadX11Monitors(xcb_connection_t* connection, const xcb_screen_t& screen,
                             std::vector<imgseek_monitor>& monitors);

}  // namespace imgseek::screen
