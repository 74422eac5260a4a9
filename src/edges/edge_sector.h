// Which two neighbours a pixel's gradient points at, for non-maximum suppression.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace imgseek {

enum class EdgeSector { Horizontal, Vertical, Diagonal, AntiDiagonal };

// tan 67.5 deg = 1 + sqrt 2 rounded to single precision: 5062973 / 2^21. Its 23-bit numerator
// times a gradient below 2^11 is exact in double precision.
constexpr double kSectorSlope = 5062973.0 / 2097152.0;

// Horizontal: neighbours (x-1, y) and (x+1, y); Vertical: (x, y-1) and (x, y+1); Diagonal:
// (x-1, y-1) and (x+1, y+1); AntiDiagonal: (x+1, y-1) and (x-1, y+1). gx = gy = 0 is AntiDiagonal.
inline EdgeSector ChooseSector(std::int32_t gx, std::int32_t gy) {
  const double ax = std::abs(gx), ay = std::abs(gy);
  if (ax > kSectorSlope * ay) return EdgeSector::Horizontal;
  if (ay > kSectorSlope * ax) return EdgeSector::Vertical;
  if (gx * gy > 0) return EdgeSector::Diagonal;
  return EdgeSector::AntiDiagonal;
}

}  // namespace imgseek
