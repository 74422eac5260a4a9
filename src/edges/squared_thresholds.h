// The two thresholds as bounds on the exact squared gradient gx^2 + gy^2.
#pragma once

#include <cstdint>

namespace imgseek {

// gx and gy lie in -1020 ... 1020, so gx^2 + gy^2 <= 2 x 1020^2.
constexpr std::int32_t kMaxSquaredGradient = 2 * 1020 * 1020;

// With m = sqrtf((float)s) for an integer s in 0 ... kMaxSquaredGradient:
//   !(low > (double)m)  exactly when  s >= lowSquared   (NaN low: every s)
//   (double)m > high    exactly when  s >= highSquared  (NaN high: no s)
// Neither bound exceeds kMaxSquaredGradient + 1. sqrtf is strictly increasing on these integers
// (neighbouring roots differ by at least 1 / (2 x 1443) = 3.5e-4, three single-precision steps at
// 1443), so comparing two magnitudes is comparing their squares.
struct SquaredThresholds {
  std::int32_t lowSquared;
  std::int32_t highSquared;
};

SquaredThresholds MapThresholds(double low, double high);

}  // namespace imgseek
