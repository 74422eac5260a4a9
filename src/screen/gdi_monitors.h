// The monitors of a Windows desktop: EnumDisplayMonitors with GetMonitorInfo, under per-monitor
// DPI awareness (the caller's scope), so the rectangles are physical pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "imgseek_screen.h"

namespace imgseek::screen {

// Fills `monitors`, primary first; IMGSEEK_SCREEN_UNAVAILABLE with the reason set when Windows
// lists none (a session without a desktop).
std::int32_t ReadGdiMonitors(std::vector<imgseek_monitor>& monitors);

}  // namespace imgseek::screen
