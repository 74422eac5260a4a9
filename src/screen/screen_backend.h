// What each platform's capture provides: the virtual desktop's bounds, its monitors, and grabs
// into memory the backend owns. One backend a screen; calls come from one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imgseek_screen.h"

namespace imgseek::screen {

struct Rect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

// BGRA32 rows with alpha 255, owned by the backend until its next grab.
struct Frame {
  const std::uint8_t* pixels = nullptr;
  std::int32_t stride = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // The virtual desktop's bounding box; its left and top may be negative (Windows).
  virtual Rect Desktop() = 0;
  // Statuses as the exports return them; a failure sets the reason.
  virtual std::int32_t Monitors(std::vector<imgseek_monitor>& monitors) = 0;
  // `area` lies inside Desktop().
  virtual std::int32_t Grab(const Rect& area, Frame& frame) = 0;
};

// The platform's backend for `display` (null or "": the session's own). On failure the status
// and the reason are set and `backend` stays empty.
std::int32_t OpenBackend(const char* display, std::unique_ptr<Backend>& backend);

}  // namespace imgseek::screen
