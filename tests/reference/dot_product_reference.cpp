/*
 * Multiplies the w x h window starting at column x of sourceRow with the packed template.
 */
#include "reference/match_reference.h"

namespace imgseek {

std::int64_t DotProductReference(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                                 std::int32_t w, std::int32_t h, std::ptrdiff_t sourceStride,
                                 std::int32_t x) {
  // 33,026 products of 255 x 255 already pass the signed 32-bit range, hence the 64-bit total.
  std::int64_t total = 0;
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* s = sourceRow + r * sourceStride + x;
    const std::uint8_t* t = templatePixels + static_cast<std::ptrdiff_t>(r) * w;
    for (std::int32_t k = 0; k < w; ++k) total += static_cast<std::int32_t>(s[k]) * t[k];
  }
  return total;
}

}  // namespace imgseek
