// The tool's use of the screen library: a connection that throws the library's reason, the
// monitors numbered as the tool shows them (1 = the primary), and grabs of a monitor, the
// desktop or a rectangle, with the place of the grab on the desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "decoded_image.h"
#include "imgseek_screen.h"

namespace imgseek::tool {

// What to grab: monitor N (1 = the first that `imgseek monitors` lists; 0 = the whole desktop),
// narrowed to `region` (desktop coordinates) when given.
struct ScreenSource {
  int monitor = 0;
  std::optional<Region> region;
};

// A grab: BGRA pixels owned by the connection until its next grab, and where its top-left pixel
// lies on the desktop.
struct Grab {
  imgseek_image image{};
  int x = 0, y = 0;
};

class ScreenConnection {
 public:
  // Throws InputError with the library's reason (no display, a Wayland session without X, ...).
  ScreenConnection();
  ~ScreenConnection();
  ScreenConnection(const ScreenConnection&) = delete;
  ScreenConnection& operator=(const ScreenConnection&) = delete;

  std::vector<imgseek_monitor> Monitors();
  // Throws UsageError for a monitor that does not exist or a region outside the source.
  Grab Capture(const ScreenSource& source);

 private:
  imgseek_screen* screen_ = nullptr;
  std::vector<imgseek_monitor> monitors_;  // read once a connection: a grab loop asks often
};

// The value of --screen[=N] / --monitor N: "" is the whole desktop (0); else a whole number >= 0.
int ParseMonitorNumber(const std::string& option, const std::string& text);

// An RGB picture of the grab, for writing and annotating.
Picture PictureOf(const imgseek_image& image);

}  // namespace imgseek::tool
