/*
 * Turns a caller's rectangle into one that lies within the desktop, or refuses it with a reason;
 * nothing is clipped to fit.
 */
#include "screen/grab_area.h"

#include "screen/screen_reason.h"

namespace imgseek::screen {

std::int32_t ResolveGrabArea(const Rect& desktop, std::int32_t x, std::int32_t y,
                             std::int32_t width, std::int32_t height, Rect& area) {
  // Tested first, so x, y and height are ignored when the width is 0.
  if (width == 0) {
    area = desktop;
    return IMGSEEK_OK;
  }
  if (width < 0 || height <= 0) {
    SetReason(
        "a grab needs a width of 0 (the whole desktop) or a positive width and height, not %d x %d",
        width, height);
    return IMGSEEK_INVALID_ARGUMENT;
  }
  // In 64 bits: x + width overflows 32 for x near 2^31.
  const std::int64_t right = static_cast<std::int64_t>(x) + width,
                     bottom = static_cast<std::int64_t>(y) + height;
  const std::int64_t desktopRight = static_cast<std::int64_t>(desktop.x) + desktop.width;
  const std::int64_t desktopBottom = static_cast<std::int64_t>(desktop.y) + desktop.height;
  // Right and bottom are exclusive, so touching the edge is allowed: on a desktop 1920 wide
  // starting at 0, x 1820 with width 100 passes and width 101 is refused.
  if (x < desktop.x || y < desktop.y || right > desktopRight || bottom > desktopBottom) {
    SetReason("the rectangle %d,%d %d x %d is not inside the virtual desktop %d,%d %d x %d", x, y,
              width, height, desktop.x, desktop.y, desktop.width, desktop.height);
    return IMGSEEK_INVALID_ARGUMENT;
  }
  area = {x, y, width, height};
  return IMGSEEK_OK;
}

}  // namespace imgseek::screen
