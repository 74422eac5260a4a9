/*
 * Builds monitor records of fixed size, orders them so that exactly one primary leads any
 * non-empty list, and reads the display scale from X resource text.
 */
#include "screen/monitor_list.h"

#include <algorithm>
#include <cstring>

namespace imgseek::screen {

imgseek_monitor MakeMonitor(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            bool primary, double scale, const std::string& name) {
  imgseek_monitor monitor{};
  monitor.x = x, monitor.y = y, monitor.width = width, monitor.height = height;
  monitor.primary = primary ? 1 : 0;
  monitor.scale = scale;
  // One byte is kept for the terminator. The byte at `length` is the first one dropped, so if it
  // continues a character, the cut moves back to that character's start: a three-byte character
  // starting at byte 62 is left out whole.
  std::size_t length = std::min(name.size(), sizeof monitor.name - 1);
  // Back off continuation bytes (10xxxxxx) so that no character is cut in half.
  if (length < name.size()) {
    while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xc0u) == 0x80u) --length;
  }
  std::memcpy(monitor.name, name.data(), length);
  monitor.name[length] = '\0';
  return monitor;
}

void PutPrimaryFirst(std::vector<imgseek_monitor>& monitors) {
  std::stable_partition(monitors.begin(), monitors.end(),
                        [](const imgseek_monitor& m) { return m.primary != 0; });
  if (!monitors.empty() && monitors[0].primary == 0) monitors[0].primary = 1;
  // Clears further primaries, should the system have flagged more than one.
  for (std::size_t i = 1; i < monitors.size(); ++i) monitors[i].primary = 0;
}

double ScaleOfResources(const std::string& resources) {
  static const char kKey[] = "Xft.dpi:";
  std::size_t at = 0;
  while ((at = resources.find(kKey, at)) != std::string::npos) {
    // The key counts at the start of a line only, so a longer name that ends in it is passed over.
    const bool lineStart = at == 0 || resources[at - 1] == '\n';
    at += sizeof kKey - 1;
    if (!lineStart) continue;
    // Read by hand: strtod follows the host's LC_NUMERIC, which may want a comma.
    while (at < resources.size() && (resources[at] == ' ' || resources[at] == '\t')) ++at;
    double dpi = 0, unit = 1;
    bool fraction = false, digits = false;
    for (; at < resources.size(); ++at) {
      const char c = resources[at];
      if (c == '.' && !fraction) {
        fraction = true;
      } else if (c >= '0' && c <= '9') {
        digits = true;
        // For "96.5" the whole digits give 96, then `unit` drops to 0.1 and the 5 adds 0.5.
        if (fraction) unit /= 10, dpi += (c - '0') * unit;
        else dpi = dpi * 10 + (c - '0');
        // Stops a long run of digits from growing without bound; the range check below then
        // rejects the value and the search moves on to a later entry.
        if (dpi >= 10000) break;
      } else {
        break;
      }
    }
    if (digits && dpi > 0 && dpi < 10000) return dpi / 96.0;
  }
  return 1.0;
}

}  // namespace imgseek::screen
