/*
 * Fills the border columns that the vector rows leave, with the same arithmetic but each column
 * index clamped, so no read falls outside a row.
 */
#include "edges/replicate_frame.h"

#include <initializer_list>

namespace imgseek {

void SmoothFrameColumnsClamped(const std::uint8_t* const rows[5], std::int32_t width,
                               std::uint8_t* out) {
  constexpr std::int32_t kWeights[5] = {2, 4, 5, 4, 2};
  for (std::int32_t x = 0; x < width; ++x) {
    // With W = 5, x jumps from 2 to 3, so only column 2 is skipped; without the width test, W = 3
    // would send x back to 1 for ever.
    if (width >= 5 && x == 2) x = width - 2;  // 2 ... W-3 are SmoothRow's
    std::int32_t s = 0;                       // at most 289 x 255 = 73,695
    for (int i = 0; i < 5; ++i) {
      std::int32_t row = 0;
      for (int j = 0; j < 5; ++j) row += kWeights[j] * rows[i][ClampIndex(x - 2 + j, width)];
      s += kWeights[i] * row;
    }
    out[x] = static_cast<std::uint8_t>(s / 289);  // s >= 0: truncation is the floor
  }
}

void GradientRingColumnsClamped(const std::uint8_t* up, const std::uint8_t* centre,
                                const std::uint8_t* down, std::int32_t width, std::int16_t* gx,
                                std::int16_t* gy, std::int32_t* squared) {
  // With W = 1 both entries are column 0, computed twice alike, and l = r makes h 0.
  for (std::int32_t x : {std::int32_t{0}, width - 1}) {
    const std::int32_t l = ClampIndex(x - 1, width), r = ClampIndex(x + 1, width);
    const int h = (up[r] + 2 * centre[r] + down[r]) - (up[l] + 2 * centre[l] + down[l]);
    const int v = (down[l] + 2 * down[x] + down[r]) - (up[l] + 2 * up[x] + up[r]);
    gx[x] = static_cast<std::int16_t>(h);
    gy[x] = static_cast<std::int16_t>(v);
    squared[x] = h * h + v * v;
  }
}

}  // namespace imgseek
