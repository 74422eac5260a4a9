/*
 * Takes the same 3 x 3 differences at each pixel, fetching neighbours through a clamping lambda so
 * that border pixels need no separate branch.
 */
#include <cmath>
#include <cstddef>

#include "reference/compute_gradients.h"

namespace imgseek {
namespace {

// n must be at least 1. With n = 5, -1 becomes 0 and 5 becomes 4.
std::int32_t Clamp(std::int32_t v, std::int32_t n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

}  // namespace

void ComputeGradientsClamped(const std::uint8_t* smoothed, std::int32_t width, std::int32_t height,
                             std::int16_t* gx, std::int16_t* gy, float* magnitude) {
  const std::ptrdiff_t w = width;
  // p(dx, dy): the smoothed pixel at (x + dx, y + dy), coordinates clamped into the image.
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      const auto p = [&](int dx, int dy) {
        return static_cast<int>(smoothed[Clamp(y + dy, height) * w + Clamp(x + dx, width)]);
      };
      // In the left column p(-1, dy) equals p(0, dy), so h there is a one-sided difference.
      const int h = (p(1, -1) + 2 * p(1, 0) + p(1, 1)) - (p(-1, -1) + 2 * p(-1, 0) + p(-1, 1));
      const int v = (p(-1, 1) + 2 * p(0, 1) + p(1, 1)) - (p(-1, -1) + 2 * p(0, -1) + p(1, -1));
      const std::ptrdiff_t i = y * w + x;
      gx[i] = static_cast<std::int16_t>(h);
      gy[i] = static_cast<std::int16_t>(v);
      magnitude[i] = std::sqrt(static_cast<float>(h * h + v * v));  // exact below 2^24
    }
}

}  // namespace imgseek
