// The screen library's exports: arguments checked, the body inside a catch-all, out-parameters
// cleared on every failure, and the reason left for the calling thread.
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "base/result_block.h"
#include "imgseek_screen.h"
#include "screen/grab_area.h"
#include "screen/screen_backend.h"
#include "screen/screen_reason.h"

// The handle callers hold. It owns the backend, and with it the pixels of the last grabbed image.
struct imgseek_screen {
  std::unique_ptr<imgseek::screen::Backend> backend;
};

namespace {

using namespace imgseek::screen;

// Runs an export's body and turns exceptions into a status with a reason, since none may cross the
// C boundary. The handlers can report even when memory has run out, because SetReason writes into
// a fixed buffer.
template <typename Body>
std::int32_t Guarded(Body body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetReason("memory ran out");
    return IMGSEEK_OUT_OF_MEMORY;
  } catch (...) {
    SetReason("the capture failed unexpectedly");
    return IMGSEEK_SCREEN_UNAVAILABLE;
  }
}

}  // namespace

extern "C" {

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_open(const char* display, imgseek_screen** screen) {
  ClearReason();
  if (screen == nullptr) {
    SetReason("imgseek_screen_open needs a place for the screen (screen is NULL)");
    return IMGSEEK_INVALID_ARGUMENT;
  }
  *screen = nullptr;
  return Guarded([&]() -> std::int32_t {
    // Owned here until the backend has opened: a failed status or an exception frees the handle,
    // and the caller's pointer stays null.
    std::unique_ptr<imgseek_screen> opened(new imgseek_screen);
    const std::int32_t status = OpenBackend(display, opened->backend);
    if (status != IMGSEEK_OK) return status;
    *screen = opened.release();
    return IMGSEEK_OK;
  });
}

IMGSEEK_API void IMGSEEK_CALL imgseek_screen_close(imgseek_screen* screen) {
  ClearReason();
  try {
    // Deleting null does nothing, so closing a null screen is harmless. For a real one this ends
    // the life of images grabbed from it, since their pixels belong to the backend.
    delete screen;
  } catch (...) {
  }
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_monitors(imgseek_screen* screen,
                                                         imgseek_monitor** monitors,
                                                         int32_t* count) {
  ClearReason();
  // Each output that was given is cleared before the arguments are judged, so a call refused for
  // one null pointer still leaves the other output empty.
  if (monitors != nullptr) *monitors = nullptr;
  if (count != nullptr) *count = 0;
  if (screen == nullptr || monitors == nullptr || count == nullptr) {
    SetReason("imgseek_screen_monitors needs a screen, monitors and count (one is NULL)");
    return IMGSEEK_INVALID_ARGUMENT;
  }
  return Guarded([&]() -> std::int32_t {
    std::vector<imgseek_monitor> list;
    const std::int32_t status = screen->backend->Monitors(list);
    if (status != IMGSEEK_OK) return status;
    // The core's allocator, so that the core's FreeMemory releases it.
    unsigned char* block = imgseek::AllocateResultBlock(list.size() * sizeof(imgseek_monitor));
    // This allocator reports failure by returning null, which Guarded would not notice, so it is
    // turned into a status here.
    if (block == nullptr) {
      SetReason("memory ran out");
      return IMGSEEK_OUT_OF_MEMORY;
    }
    // The vector ends with this body, so the records move into a block the caller keeps. The
    // outputs are set after the copy, when nothing can fail any more.
    std::memcpy(block, list.data(), list.size() * sizeof(imgseek_monitor));
    *monitors = reinterpret_cast<imgseek_monitor*>(block);
    *count = static_cast<int32_t>(list.size());
    return IMGSEEK_OK;
  });
}

IMGSEEK_API int32_t IMGSEEK_CALL imgseek_screen_grab(imgseek_screen* screen, int32_t x, int32_t y,
                                                     int32_t width, int32_t height,
                                                     imgseek_image* image) {
  ClearReason();
  // Cleared first, so a failed grab never leaves the previous image's pointer behind.
  if (image != nullptr) *image = imgseek_image{};
  if (screen == nullptr || image == nullptr) {
    SetReason("imgseek_screen_grab needs a screen and an image (one is NULL)");
    return IMGSEEK_INVALID_ARGUMENT;
  }
  return Guarded([&]() -> std::int32_t {
    Rect area;
    // The bounds are asked for at each grab, so a desktop resized since the screen was opened is
    // checked at its present size.
    std::int32_t status = ResolveGrabArea(screen->backend->Desktop(), x, y, width, height, area);
    if (status != IMGSEEK_OK) return status;
    Frame frame;
    // The pixels are not copied: the image points into the backend's memory and holds until the
    // next grab or the close of this screen.
    status = screen->backend->Grab(area, frame);
    if (status != IMGSEEK_OK) return status;
    *image = imgseek_image{frame.pixels, 0, IMGSEEK_BGRA32, area.width, area.height, frame.stride};
    return IMGSEEK_OK;
  });
}

// Does not clear the reason, so it can be read repeatedly; the next other export called on this
// thread empties the same buffer.
IMGSEEK_API const char* IMGSEEK_CALL imgseek_screen_last_reason(void) { return LastReason(); }

}  // extern "C"
