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
//
// Templates of at most kIntegerFilterPixels take the same test in integers and floats, sixteen
// lanes to a 512-bit vector: with A = N x D - S x T, V = N x Ssq - S x S and U = N x Tsq - T x T,
// the score is A / sqrt(V U). |A| <= sqrt(V U) <= 65,025 N^2 / 4 < 2^31, so A and V are exact
// in 32-bit lanes (taken modulo 2^32). The exact path's score reaching t implies
// A + 65,025 N^2 u >= t sqrt(V U) (1 - 5e-7) (its num within 65,025 N u, its den within 5e-7
// relatively), and 65,025 N^2 u < 1: so a = A + 1 > 0 and a^2 >= (1 - 1e-6) t^2 V U, which the
// floats' six roundings (2^-24 each) leave far inside the slack of 1e-4.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

constexpr std::int32_t kIntegerFilterPixels = 363;

struct ScoreFilter {
  bool on = false;  // a positive, finite threshold
  double invN = 0, sumOverN = 0, margin = 0, k = 0;
  bool integer = false;  // N <= kIntegerFilterPixels: the test in integers and floats
  std::uint32_t n = 0, templateSum = 0;
  float k32 = 0;  // (1 - 1e-4) t^2 U

  ScoreFilter(const TemplateStats& t, double threshold) {
    if (!(threshold > 0) || !std::isfinite(threshold)) return;
    on = true;
    invN = 1.0 / t.n;
    sumOverN = t.sum / t.n;
    margin = 1e-9 * 65025.0 * t.n;
    k = threshold * threshold * t.spread * t.spread * (1.0 - 1e-4);
    integer = t.n <= kIntegerFilterPixels;
    if (!integer) return;
    n = static_cast<std::uint32_t>(t.n);
    templateSum = static_cast<std::uint32_t>(t.sum);
    // U is exact: N Tsq and T T are below 2^53.
    k32 = static_cast<float>(threshold * threshold * (t.n * t.sumSquares - t.sum * t.sum) *
                             (1.0 - 1e-4));
  }
};

// False only when no placement i < count can score at least the filter's threshold. The signs
// of a and of a^2 - k v are read from their bits so that the loops take vectors.
template <class Isa = void>
static inline bool MayReach(const ScoreFilter& f, const std::int32_t* sums,
                            const std::int32_t* squareSums, const std::int32_t* dots,
                            std::int32_t count) {
  if (f.integer) {
    std::uint32_t keep = 0;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::uint32_t s = static_cast<std::uint32_t>(sums[i]),
                          q = static_cast<std::uint32_t>(squareSums[i]);
      const std::uint32_t d = static_cast<std::uint32_t>(dots[i]);
      const float a =
          static_cast<float>(static_cast<std::int32_t>(f.n * d - s * f.templateSum + 1u));
      const float v = static_cast<float>(static_cast<std::int32_t>(f.n * q - s * s));
      const float gap = a * a - f.k32 * v;
      std::uint32_t aBits, gapBits;
      std::memcpy(&aBits, &a, sizeof aBits);
      std::memcpy(&gapBits, &gap, sizeof gapBits);
      keep |= ~(aBits | gapBits);
    }
    return (keep >> 31) != 0;
  }
  std::uint64_t keep = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const double s = sums[i];
    const double v = static_cast<double>(squareSums[i]) - s * s * f.invN;
    const double a = (static_cast<double>(dots[i]) - s * f.sumOverN) + f.margin;
    const double gap = a * a - f.k * v;
    std::uint64_t aBits, gapBits;
    std::memcpy(&aBits, &a, sizeof aBits);
    std::memcpy(&gapBits, &gap, sizeof gapBits);
    keep |= ~(aBits | gapBits);
  }
  return (keep >> 63) != 0;
}

// Over a row of count placements: clears flags[b] of each block b of kBlockOutputs placements
// where no placement can reach the threshold (blocks already clear are not read). A kernel:
// each kernel unit builds its own (static and named after its traits, as lane_window_rows.h says
// why), in the same operations; MayReachRow<> is the baseline's.
using MayReachFn = void (*)(const ScoreFilter& f, const std::int32_t* sums,
                            const std::int32_t* squareSums, const std::int32_t* dots,
                            std::int32_t count, std::uint8_t* flags);

template <class Isa = void>
static inline void MayReachRow(const ScoreFilter& f, const std::int32_t* sums,
                               const std::int32_t* squareSums, const std::int32_t* dots,
                               std::int32_t count, std::uint8_t* flags) {
  for (std::int32_t first = 0, b = 0; first < count; first += kBlockOutputs, ++b) {
    if (!flags[b]) continue;
    // Whole blocks with the count known, so that the loops are unrolled into whole vectors.
    flags[b] =
        count - first >= kBlockOutputs
            ? MayReach<Isa>(f, sums + first, squareSums + first, dots + first, kBlockOutputs)
            : MayReach<Isa>(f, sums + first, squareSums + first, dots + first, count - first);
  }
}

}  // namespace imgseek
