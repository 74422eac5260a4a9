// The monitors as the library reports them, whatever the platform: primary first, names cut to
// fit, and the block that crosses the boundary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imgseek_screen.h"

namespace imgseek::screen {

// A monitor with its name cut to 63 bytes at a UTF-8 character boundary.
imgseek_monitor MakeMonitor(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                            bool primary, double scale, const std::string& name);

// The primary first, the others in their order. When the system names none primary (X allows
// that), the first becomes the primary, so that "the primary first" always picks one.
void PutPrimaryFirst(std::vector<imgseek_monitor>& monitors);

// The scale in an X resource database's text ("Xft.dpi:\t144\n..." gives 1.5); 1.0 without a
// positive Xft.dpi.
double ScaleOfResources(const std::string& resources);

}  // namespace imgseek::screen
