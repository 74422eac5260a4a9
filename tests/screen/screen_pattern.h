// The pixels the screen tests show on the X server and expect back: a colour for every desktop
// pixel from a hash of its place and a seed, so that any piece of it is unique enough to be found
// once, and a grab of any rectangle has an exact expected answer.
#pragma once

#include <cstdint>
#include <vector>

namespace imgseek::screen_test {

struct Bgr {
  std::uint8_t b, g, r;
};

// The colour at desktop pixel (x, y). With `coarse`, channels keep their top 5 or 6 bits, which a
// depth-16 screen holds exactly (5-6-5) and widens back as the library does.
Bgr PatternPixel(std::int32_t x, std::int32_t y, std::uint32_t seed, bool coarse = false);

// BGRA rows (alpha 255) of the pattern over a rectangle, packed.
std::vector<std::uint8_t> PatternRows(std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height, std::uint32_t seed, bool coarse = false);

}  // namespace imgseek::screen_test
