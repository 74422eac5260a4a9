// The rectangle a grab asks for, checked against the desktop.
#pragma once

#include <cstdint>

#include "screen/screen_backend.h"

namespace imgseek::screen {

// IMGSEEK_OK with `area` set: the desktop itself for width 0, else the rectangle, which must have
// a positive height, a non-negative width and lie wholly inside the desktop. Otherwise
// IMGSEEK_INVALID_ARGUMENT with the reason set.
std::int32_t ResolveGrabArea(const Rect& desktop, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, Rect& area);

}  // namespace imgseek::screen
