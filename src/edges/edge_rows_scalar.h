// The edge rows a column at a time, over a range of columns: the whole of the portable rows and
// the tails of the vector ones (edge_rows.h gives what each row function writes).
#pragma once

#include <cstdint>
#include <vector>

#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/edge_sector.h"
#include "edges/squared_thresholds.h"

namespace imgseek {

// Vertical 2 4 5 4 2 sums of columns [from, to): at most 17 x 255 = 4,335.
inline void SmoothColumnsFrom(const std::uint8_t* const rows[5], std::int32_t from, std::int32_t to,
                              std::uint16_t* columnSums) {
  for (std::int32_t x = from; x < to; ++x)
    columnSums[x] = static_cast<std::uint16_t>(2 * rows[0][x] + 4 * rows[1][x] + 5 * rows[2][x] +
                                               4 * rows[3][x] + 2 * rows[4][x]);
}

// Horizontal 2 4 5 4 2 of the column sums and the division by 289, for out[from .. to - 1]
// (2 <= from, to <= W - 2).
inline void SmoothPixelsFrom(const std::uint16_t* columnSums, std::int32_t from, std::int32_t to,
                             std::uint8_t* out) {
  for (std::int32_t x = from; x < to; ++x) {
    const std::uint16_t* v = columnSums + x;
    const std::int32_t s = 2 * v[-2] + 4 * v[-1] + 5 * v[0] + 4 * v[1] + 2 * v[2];
    out[x] = static_cast<std::uint8_t>(DivideBy289(s));
  }
}

// Sobel gradients and their squares for columns [from, to) (1 <= from, to <= W - 1).
inline void GradientPixelsFrom(const std::uint8_t* up, const std::uint8_t* centre,
                               const std::uint8_t* down, std::int32_t from, std::int32_t to,
                               std::int16_t* gx, std::int16_t* gy, std::int32_t* squared) {
  for (std::int32_t x = from; x < to; ++x) {
    const int h = (up[x + 1] + 2 * centre[x + 1] + down[x + 1]) -
                  (up[x - 1] + 2 * centre[x - 1] + down[x - 1]);
    const int v = (down[x - 1] + 2 * down[x] + down[x + 1]) - (up[x - 1] + 2 * up[x] + up[x + 1]);
    gx[x] = static_cast<std::int16_t>(h);
    gy[x] = static_cast<std::int16_t>(v);
    squared[x] = h * h + v * v;
  }
}

// The plain rule on squares for one column.
inline std::uint8_t ClassifyPixel(std::int32_t gx, std::int32_t gy, const std::int32_t* above,
                                  const std::int32_t* centre, const std::int32_t* below,
                                  std::int32_t x, SquaredThresholds t) {
  const std::int32_t s = centre[x];
  if (s < t.lowSquared) return EdgeNone;
  std::int32_t a, b;
  switch (ChooseSector(gx, gy)) {
    case EdgeSector::Horizontal: a = centre[x - 1], b = centre[x + 1]; break;
    case EdgeSector::Vertical: a = above[x], b = below[x]; break;
    case EdgeSector::Diagonal: a = above[x - 1], b = below[x + 1]; break;
    default: a = above[x + 1], b = below[x - 1]; break;
  }
  if (s < a || s < b) return EdgeNone;
  return s >= t.highSquared ? EdgeStrong : EdgeWeak;
}

// Classes, edges and seeds of columns [from, to) (1 <= from, to <= W - 1).
inline void ClassifyPixelsFrom(const std::int16_t* gx, const std::int16_t* gy,
                               const std::int32_t* above, const std::int32_t* centre,
                               const std::int32_t* below, std::int32_t from, std::int32_t to,
                               SquaredThresholds thresholds, std::uint8_t* classes,
                               std::uint8_t* edges, std::int32_t rowStart,
                               std::vector<std::int32_t>& seeds) {
  for (std::int32_t x = from; x < to; ++x) {
    const std::uint8_t c = ClassifyPixel(gx[x], gy[x], above, centre, below, x, thresholds);
    classes[x] = c == EdgeWeak ? EdgeWeak : EdgeNone;
    edges[x] = c == EdgeStrong ? 255 : 0;
    if (c == EdgeStrong) seeds.push_back(rowStart + x);
  }
}

}  // namespace imgseek
