/*
 * Smooths every pixel, border included, straight from the 25 weighted products, with no
 * intermediate buffer.
 */
#include <cstddef>

#include "reference/smooth_gaussian.h"

namespace imgseek {
namespace {

// Maps an index to the nearest one in 0..n-1, for n of at least 1. At x = 0 the offsets -2, -1 and
// 0 all read column 0, which then carries 2 + 4 + 5 = 11 of the row's 17.
std::int32_t Clamp(std::int32_t v, std::int32_t n) { return v < 0 ? 0 : (v >= n ? n - 1 : v); }

}  // namespace

void SmoothGaussianClampedPlain(const ImageView& source, std::uint8_t* target) {
  constexpr std::int32_t kWeights[5] = {2, 4, 5, 4, 2};
  const std::int32_t width = source.width, height = source.height;
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x) {
      std::int32_t s = 0;  // all 25 products at once: at most 289 x 255
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
          s += kWeights[i] * kWeights[j] *
               source.Row(Clamp(y - 2 + i, height))[Clamp(x - 2 + j, width)];
      target[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x] =
          static_cast<std::uint8_t>(s / 289);  // s >= 0: truncation is the floor
    }
}

}  // namespace imgseek
