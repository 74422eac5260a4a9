// Summed-area tables of the source and of its squares, so that any window's sum and sum of
// squares cost four reads each. Test-only: the reference scan's window sums.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"

namespace imgseek {

struct IntegralImages {
  // (W + 1) x (H + 1) entries, row stride W + 1; row 0 and column 0 are zero. Entry [i][j]
  // sums the pixels above row i and left of column j. Every entry is a whole number below
  // 65,025 x 2^31 < 2^53, so doubles hold it exactly.
  std::vector<double> sum;
  std::vector<double> sumSquares;
  std::int32_t stride = 0;
};

// Fills both tables. False when (W + 1) x (H + 1) does not fit a signed 32-bit count; the
// allocation itself may throw std::bad_alloc.
bool BuildIntegralImages(const ImageView& image, IntegralImages& tables);

// Sum over the w x h rectangle whose top-left pixel is (x, y); exact.
inline double BoxSum(const double* table, std::int32_t stride, std::int32_t x, std::int32_t y,
                     std::int32_t w, std::int32_t h) {
  const std::ptrdiff_t top = static_cast<std::ptrdiff_t>(y) * stride;
  const std::ptrdiff_t bottom = static_cast<std::ptrdiff_t>(y + h) * stride;
  return table[bottom + x + w] - table[bottom + x] - table[top + x + w] + table[top + x];
}

}  // namespace imgseek
