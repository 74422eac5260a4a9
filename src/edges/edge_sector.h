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

namespace imgseek {

// a > k b for 0 <= a, b <= 1020 in 16-bit integer steps, as the vector rows compute it:
// k = 2 + 868669 / 2^21 and 868669 = 13 x 2^16 + 16701, so with d = a - 2b > 0
//   a 2^21 > 5062973 b  <=>  (32 d - 13 b) 2^16 > 16701 b  <=>  32 d - 13 b > floor(16701 b /
//   2^16),
// the last step because the left side is an integer. For d <= 0 both sides are false, and
// clamping d at 0 gives -13 b on the left, never above the right. Every term fits int16:
// 32 x 1020 = 32,640 and 13 x 1020 = 13,260.
inline bool SteeperThanSector(std::int32_t a, std::int32_t b) {
  const std::int32_t d = a - 2 * b > 0 ? a - 2 * b : 0;
  return 32 * d - 13 * b > ((16701 * b) >> 16);
}

}  // namespace imgseek
