// Capture on Windows: DXGI Desktop Duplication where it serves the rectangle, else GDI's BitBlt
// from the screen's DC; either way into a DIB section kept for repeated grabs.
#include <windows.h>

#include <memory>
#include <new>

#include "screen/bgra_rows.h"
#include "screen/dpi_awareness.h"
#include "screen/dxgi_duplication.h"
#include "screen/gdi_monitors.h"
#include "screen/screen_backend.h"
#include "screen/screen_reason.h"

namespace imgseek::screen {

namespace {

// Serves both capture paths from one DIB section: duplication and BitBlt write the grabbed
// rectangle to its top left corner, and the returned frame points straight into it. A frame is
// therefore overwritten by the next Grab, and its memory is freed when Reserve has to grow the
// bitmap.
class GdiBackend final : public Backend {
 public:
  ~GdiBackend() override {
    if (dib_ != nullptr) DeleteObject(dib_);
  }

  Rect Desktop() override {
    ScopedDpiAwareness aware;
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  }

  std::int32_t Monitors(std::vector<imgseek_monitor>& monitors) override {
    ScopedDpiAwareness aware;
    return ReadGdiMonitors(monitors);
  }

  std::int32_t Grab(const Rect& area, Frame& frame) override {
    // The same awareness scope as in Desktop() and Monitors(), so that `area` is read in the units
    // it was measured in.
    ScopedDpiAwareness aware;
    if (!Reserve(area.width, area.height)) return IMGSEEK_OUT_OF_MEMORY;
    // The stride follows the bitmap's width, not the area's: a grab 100 wide in a bitmap 1920 wide
    // still steps 7680 bytes a row. At four bytes a pixel, rows need no padding to meet GDI's
    // 4-byte alignment.
    const std::int32_t stride = dibWidth_ * 4;
    if (duplication_.Grab(area, bits_, stride)) {
      // Duplication leaves alpha as the desktop has it, while a Frame promises 255.
      SetOpaque(bits_, stride, area.width, area.height);
      frame = {bits_, stride};
      return IMGSEEK_OK;
    }
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
      SetReason("no screen DC to capture from (GetDC failed: error %lu)", GetLastError());
      return IMGSEEK_SCREEN_UNAVAILABLE;
    }
    HDC memory = CreateCompatibleDC(screen);
    HGDIOBJ old = memory != nullptr ? SelectObject(memory, dib_) : nullptr;
    // CAPTUREBLT takes layered (translucent) windows too, as they are seen.
    const BOOL copied =
        memory != nullptr && old != nullptr &&
        BitBlt(memory, 0, 0, area.width, area.height, screen, area.x, area.y, SRCCOPY | CAPTUREBLT);
    // Read before the cleanup calls below, which may set an error code of their own.
    const DWORD error = GetLastError();
    // The DIB must leave the memory DC before that is deleted: a bitmap still selected into a DC
    // cannot be deleted later by Reserve or the destructor.
    if (old != nullptr) SelectObject(memory, old);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    if (!copied) {
      SetReason(
          "the screen refused the copy (BitBlt failed: error %lu; a locked or secure desktop?)",
          error);
      return IMGSEEK_SCREEN_UNAVAILABLE;
    }
    // GDI may batch its drawing, so the copy has to be finished before the processor touches the
    // DIB's bits directly.
    GdiFlush();
    SetOpaque(bits_, stride, area.width, area.height);
    frame = {bits_, stride};
    return IMGSEEK_OK;
  }

 private:
  // A top-down 32-bit DIB section at least width x height, grown (never shrunk) as grabs need.
  bool Reserve(std::int32_t width, std::int32_t height) {
    // Each side keeps its largest size so far: holding 800 x 600, a request for 400 x 900 makes an
    // 800 x 900 bitmap.
    if (dib_ != nullptr && width <= dibWidth_ && height <= dibHeight_) return true;
    const std::int32_t w = width > dibWidth_ ? width : dibWidth_,
                       h = height > dibHeight_ ? height : dibHeight_;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // negative: row 0 at the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;  // B, G, R, unused: BGRX
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr) {
      SetReason("no memory for a %d x %d capture (CreateDIBSection failed)", w, h);
      return false;
    }
    // The old bitmap goes once the new one exists, so a failed growth leaves the members matching
    // each other and smaller grabs still work.
    if (dib_ != nullptr) DeleteObject(dib_);
    dib_ = dib, bits_ = static_cast<std::uint8_t*>(bits), dibWidth_ = w, dibHeight_ = h;
    return true;
  }

  DesktopDuplication duplication_;
  HBITMAP dib_ = nullptr;
  std::uint8_t* bits_ = nullptr;
  std::int32_t dibWidth_ = 0, dibHeight_ = 0;
};

}  // namespace

std::int32_t OpenBackend(const char* display, std::unique_ptr<Backend>& backend) {
  if (display != nullptr && display[0] != '\0') {
    SetReason("on Windows the display must be NULL or empty (the session's desktop), not '%s'",
              display);
    return IMGSEEK_INVALID_ARGUMENT;
  }
  std::unique_ptr<GdiBackend> gdi(new (std::nothrow) GdiBackend);
  if (!gdi) return IMGSEEK_OUT_OF_MEMORY;
  std::vector<imgseek_monitor> monitors;
  const std::int32_t status = gdi->Monitors(monitors);  // a session without a desktop fails here
  if (status != IMGSEEK_OK) return status;
  // Handed over last, so that a failure above leaves the caller's `backend` untouched.
  backend = std::move(gdi);
  return IMGSEEK_OK;
}

}  // namespace imgseek::screen
