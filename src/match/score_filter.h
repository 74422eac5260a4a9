// A cheap test of which placements may reach a positive threshold, so that the exact score
// (two divisions, a square root and a third division a placement) is computed only where it can
// matter. It only ever says "maybe" too often: every placement whose exact score reaches the
// threshold passes it, so the finds are the same.
//
// Exactly, score >= t > 0 asks num >= t * den with num = D - S*T/N and den = sqrt(v) * spread.
// The test takes num and v with multiplications by 1/N and T/N instead of divisions, adds a
// margin M to num and asks a = num + M >= 0 and a^2 >= (1 - 1e-4) t^2 spread^2 v. The exact
// path's num is within 4 u x 65,025 N of the true one and the test's too (u = 2^-53: the sums
// are exact integers, S*S and S*T exact), far inside M = 1e-9 x 65,025 N; both v are within
// 1e-6 of each other relatively (v >= 1/2 off a flat window), and the rounding of the squares is
// a few u: all inside the slack of 1e-4.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "match/template_stats.h"

namespace imgseek {

struct ScoreFilter {
  bool on = false;  // a positive, finite threshold
  double invN = 0, sumOverN = 0, margin = 0, k = 0;

  ScoreFilter(const TemplateStats& t, double threshold) {
    if (!(threshold > 0) || !std::isfinite(threshold)) return;
    on = true;
    invN = 1.0 / t.n;
    sumOverN = t.sum / t.n;
    margin = 1e-9 * 65025.0 * t.n;
    k = threshold * threshold * t.spread * t.spread * (1.0 - 1e-4);
  }
};

// False only when no placement i < count can score at least the filter's threshold. The signs
// of a and of a^2 - k v are read from their bits so that the loop takes vectors. A kernel: each
// kernel unit builds its own (static and named after its traits, as lane_window_rows.h says
// why), in the same operations; MayReach<> is the baseline's.
using MayReachFn = bool (*)(const ScoreFilter& f, const double* sums, const double* squareSums,
                            const std::int32_t* dots, std::int32_t count);

template <class Isa = void>
static inline bool MayReach(const ScoreFilter& f, const double* sums, const double* squareSums,
                            const std::int32_t* dots, std::int32_t count) {
  std::uint64_t keep = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const double s = sums[i];
    const double v = squareSums[i] - s * s * f.invN;
    const double a = (static_cast<double>(dots[i]) - s * f.sumOverN) + f.margin;
    const double gap = a * a - f.k * v;
    std::uint64_t aBits, gapBits;
    std::memcpy(&aBits, &a, sizeof aBits);
    std::memcpy(&gapBits, &gap, sizeof gapBits);
    keep |= ~(aBits | gapBits);
  }
  return (keep >> 63) != 0;
}

}  // namespace imgseek
