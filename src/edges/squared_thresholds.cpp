#include "edges/squared_thresholds.h"

#include <cmath>

namespace imgseek {
namespace {

double Magnitude(std::int32_t s) { return static_cast<double>(std::sqrt(static_cast<float>(s))); }

// Smallest s in 0 ... kMaxSquaredGradient + 1 at which a predicate that never turns back from
// true to false holds; kMaxSquaredGradient + 1 when it holds nowhere below.
template <class Predicate>
std::int32_t FirstTrue(Predicate holds) {
  std::int32_t lo = 0, hi = kMaxSquaredGradient + 1;
  while (lo < hi) {
    const std::int32_t mid = lo + (hi - lo) / 2;
    if (holds(mid)) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

}  // namespace

SquaredThresholds MapThresholds(double low, double high) {
  return {FirstTrue([low](std::int32_t s) { return !(low > Magnitude(s)); }),
          FirstTrue([high](std::int32_t s) { return Magnitude(s) > high; })};
}

}  // namespace imgseek
