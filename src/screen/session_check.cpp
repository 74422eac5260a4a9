/*
 * Decides from the display name and two environment values whether an X connection is worth
 * trying, and otherwise sets the reason that fits the session. The decision takes its values as
 * parameters; CheckSession merely supplies the environment's.
 */
#include "screen/session_check.h"

#include <cstdlib>

#include "imgseek.h"
#include "screen/screen_reason.h"

namespace imgseek::screen {

namespace {
bool Given(const char* text) { return text != nullptr && text[0] != '\0'; }
}  // namespace

std::int32_t CheckSessionOf(const char* display, const char* displayVariable,
                            const char* waylandVariable) {
  // Null and "" both count as unset. X wins when both variables are set, as under XWayland.
  if (Given(display) || Given(displayVariable)) return IMGSEEK_OK;
  if (Given(waylandVariable)) {
    SetReason(
        "a Wayland session without X (WAYLAND_DISPLAY is set, DISPLAY is not): capture needs an X "
        "server "
        "such as XWayland (then DISPLAY is set), or the desktop portal's Screenshot or ScreenCast, "
        "which "
        "this library does not use");
  } else {
    SetReason("no X display: DISPLAY is not set and no display was named");
  }
  return IMGSEEK_SCREEN_UNAVAILABLE;
}

std::int32_t CheckSession(const char* display) {
  return CheckSessionOf(display, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace imgseek::screen
