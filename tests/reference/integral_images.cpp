/*
 * Builds both tables in one pass: an entry is the one above it plus the running sum of the current
 * row, so rows must go top down.
 */
#include "reference/integral_images.h"

#include <limits>

namespace imgseek {

bool BuildIntegralImages(const ImageView& image, IntegralImages& tables) {
  const std::int32_t W = image.width, H = image.height;
  const std::int64_t stride = static_cast<std::int64_t>(W) + 1;
  const std::int64_t entries = stride * (static_cast<std::int64_t>(H) + 1);
  // Counted in 64 bits and checked before either table is touched, so a refusal leaves the
  // caller's tables as they were.
  if (entries > std::numeric_limits<std::int32_t>::max()) return false;

  tables.stride = static_cast<std::int32_t>(stride);
  tables.sum.assign(static_cast<std::size_t>(entries), 0.0);
  tables.sumSquares.assign(static_cast<std::size_t>(entries), 0.0);
  double* sum = tables.sum.data();
  double* sq = tables.sumSquares.data();
  for (std::int32_t i = 0; i < H; ++i) {
    const std::uint8_t* row = image.Row(i);
    double* sumAbove = sum + i * stride;
    double* sqAbove = sq + i * stride;
    double* sumHere = sumAbove + stride;
    double* sqHere = sqAbove + stride;
    // Row sums stay below 255 x 2^24 x 255 < 2^53: exact in 64-bit integers and in doubles.
    std::int64_t s = 0, q = 0;
    for (std::int32_t j = 0; j < W; ++j) {
      const std::int32_t p = row[j];
      s += p;
      q += p * p;
      // For pixel rows 1 2 and 3 4, the last entry is 3 + 7 = 10.
      sumHere[j + 1] = sumAbove[j + 1] + static_cast<double>(s);
      sqHere[j + 1] = sqAbove[j + 1] + static_cast<double>(q);
    }
  }
  return true;
}

}  // namespace imgseek
