/*
 * Opens the screen library, reads its monitor list and grabs pixels, turning a failing status into
 * an exception that carries the library's reason. Capture settles on one rectangle from the
 * monitor number and the region, grabs it, and returns the pixels with the desktop position of
 * their top-left corner. PictureOf then copies those pixels into a packed RGB picture, which stays
 * valid after the connection's next grab.
 */
#include "screen_capture.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tool_error.h"

namespace imgseek::tool {

namespace {

// The virtual desktop's top-left: on Windows the monitors' bounding box starts there (the
// virtual screen is that box); on X11 the root window, at 0, 0, whatever the monitors cover.
void DesktopOrigin(const std::vector<imgseek_monitor>& monitors, int& x, int& y) {
  x = 0, y = 0;
#if defined(_WIN32)
  // Starting from 0, 0 and taking minimums gives zero or a negative origin: a monitor at -1920, 0
  // beside one at 0, 0 yields -1920, 0.
  for (const imgseek_monitor& m : monitors) x = std::min(x, m.x), y = std::min(y, m.y);
#else
  (void)monitors;
#endif
}

}  // namespace

ScreenConnection::ScreenConnection() {
  const std::int32_t status = imgseek_screen_open(nullptr, &screen_);
  if (status != IMGSEEK_OK)
    throw InputError(std::string("cannot capture the screen: ") + imgseek_screen_last_reason());
}

ScreenConnection::~ScreenConnection() { imgseek_screen_close(screen_); }

std::vector<imgseek_monitor> ScreenConnection::Monitors() {
  // An empty list counts as not read yet, so it is asked for again; a filled one is kept for the
  // life of the connection, and later changes of the monitors go unnoticed.
  if (!monitors_.empty()) return monitors_;
  imgseek_monitor* block = nullptr;
  std::int32_t count = 0;
  const std::int32_t status = imgseek_screen_monitors(screen_, &block, &count);
  if (status != IMGSEEK_OK)
    throw InputError(std::string("cannot read the monitors: ") + imgseek_screen_last_reason());
  // The entries are copied out before the library's block is freed.
  monitors_.assign(block, block + count);
  FreeMemory(block);
  return monitors_;
}

Grab ScreenConnection::Capture(const ScreenSource& source) {
  Grab grab;
  int x = 0, y = 0, width = 0, height = 0;  // width 0: the whole desktop
  if (source.monitor > 0) {
    const std::vector<imgseek_monitor> monitors = Monitors();
    if (source.monitor > static_cast<int>(monitors.size()))
      throw UsageError("there is no monitor " + std::to_string(source.monitor) +
                       " (this desktop has " + std::to_string(monitors.size()) +
                       "; see imgseek monitors)");
    // Numbers start at 1 and the vector at 0, so monitor 1 is entry 0.
    const imgseek_monitor& m = monitors[static_cast<std::size_t>(source.monitor) - 1];
    x = m.x, y = m.y, width = m.width, height = m.height;
  }
  if (source.region) {
    const Region& r = *source.region;
    // The sums are done in long long because position plus size can exceed an int. For a monitor
    // at x 1920, 1920 wide, a region at x 3000, 900 wide, ends at 3900, past 3840, and is refused.
    // With no monitor chosen width is 0 and the check is skipped.
    if (width > 0 && (r.x < x || r.y < y ||
                      static_cast<long long>(r.x) + r.width > static_cast<long long>(x) + width ||
                      static_cast<long long>(r.y) + r.height > static_cast<long long>(y) + height))
      throw UsageError("the region lies outside monitor " + std::to_string(source.monitor));
    x = r.x, y = r.y, width = r.width, height = r.height;
  }
  const std::int32_t status = imgseek_screen_grab(screen_, x, y, width, height, &grab.image);
  if (status == IMGSEEK_INVALID_ARGUMENT)
    throw UsageError(std::string("cannot grab that: ") + imgseek_screen_last_reason());
  if (status != IMGSEEK_OK)
    throw InputError(std::string("cannot capture the screen: ") + imgseek_screen_last_reason());
  // A whole-desktop grab was asked for without a position, so its origin is worked out here;
  // otherwise hits would be offset wrongly when a monitor lies left of or above 0, 0.
  if (width == 0) {
    DesktopOrigin(Monitors(), x, y);
  }
  grab.x = x, grab.y = y;
  return grab;
}

int ParseMonitorNumber(const std::string& option, const std::string& text) {
  if (text.empty()) return 0;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  // Comparing end with the full length rejects trailing text: "2x" stops after one of its two
  // characters. ERANGE covers values too big for long, INT_MAX those that fit long but not int.
  if (end != begin + text.size() || errno == ERANGE || value < 0 || value > INT_MAX)
    throw UsageError(option +
                     " takes a monitor number (1 = the first of imgseek monitors, 0 = the whole "
                     "desktop), not '" +
                     text + "'");
  return static_cast<int>(value);
}

Picture PictureOf(const imgseek_image& image) {
  Picture picture;
  picture.width = image.width, picture.height = image.height, picture.channels = 3;
  picture.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::size_t at = 0;
  for (int y = 0; y < image.height; ++y) {
    // The stride is counted in bytes and may exceed width * 4, so each row is located from the
    // start of the image.
    const auto* row = static_cast<const unsigned char*>(image.data) +
                      static_cast<std::ptrdiff_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      // Source pixels are B, G, R, A; the bytes are taken at offsets 2, 1, 0 to give R, G, B, and
      // the alpha is dropped.
      picture.pixels[at++] = row[4 * x + 2];
      picture.pixels[at++] = row[4 * x + 1];
      picture.pixels[at++] = row[4 * x];
    }
  }
  return picture;
}

}  // namespace imgseek::tool
