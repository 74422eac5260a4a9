// An upper bound on a placement's score from its cross term over the template's first k rows
// alone (bounded partial correlation), so that the cross term over the other h - k rows is
// computed only for blocks where some placement may still reach the threshold. Like the score
// filter it only ever says "maybe" too often: a placement whose score as the scan computes it
// reaches the threshold always passes, so the finds are the same, bit for bit.
//
// With s the window's pixels, t the template's, means s' = S / N and t' = T / N, P the first k
// rows and the other rows cut into m strips R_j of n_j pixels, with means sj' and tj', the
// numerator is
//   num = sum_P (s - s')(t - t') + sum_j [sum_Rj (s - sj')(t - tj') + n_j (sj' - s')(tj' - t')]
//       <= numP + sum_j (S_j - n_j s') d_j + sqrt(qW tW)
// by Cauchy-Schwarz over all the strips' pixels, centred on their strip's means: numP = dP -
// (t' - b) SP - s' cP comes from the partial cross term dP = sum_P s (t - b) (b = 128 for the
// byte dot products' taps, else 0), the partial window sum SP and the constant cP = sum_P (t -
// t'); S_j is the strip's window sum (a difference of window sums over the first rows), qW =
// (Q - QP) - sum_j S_j^2 / n_j the strips' centred sum of squares, and d_j = tj' - t' and tW =
// sum_j sum_Rj (t - tj')^2 are constants. Strips tighten the bound by what their means explain
// (the low frequencies of both images) at a window sum each. A placement is dropped when its
// bound L is negative or L^2 < t^2 spread^2 v, v = Q - S s' (N times the window's variance):
// one root a placement.
//
// In doubles (inputs are exact integers; K = 65,025 N bounds every product and sum, u = 2^-53):
// the terms of L take about a dozen roundings each on values of at most 4K (the strips' terms
// two each, summing to at most 2K), so each is within 64 u K of its true value; qR is raised by
// 1e-9 K and tR by 1e-9 K before the root, which then bounds the true root from above up to its own
// two roundings (2 u K). The margin 1e-8 K > 200 u K covers those and the exact path's own error on
// num (4 u K, score_filter.h). On the right, v is within 3 u K of its true value and v >= 1/2 off a
// flat window, so sqrt(v) is within 7e-7 relatively (N <= 33,025), and squaring L and forming t^2
// spread^2 v round a few u more: the factor 1 - 2e-5 on t^2 spread^2 leaves those and the exact
// path's division and root (a few u) far inside. So a dropped placement's true numerator is below t
// (1 - 6e-7) times its true denominator less 4 u K, and its computed score is below t. Flat windows
// are never candidates (their score is NaN), whatever the bound says of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

constexpr std::int32_t kMaxStrips = 8;

struct PartialBound {
  bool on = false;          // a positive, finite threshold and 0 < rows < h
  std::int32_t rows = 0;    // k: the template rows of the partial cross term
  std::int32_t strips = 0;  // m
  std::int32_t stripEnds[kMaxStrips] =
      {};  // strip j covers rows stripEnds[j - 1] (k for 0) .. stripEnds[j] - 1
  double invN = 0, shiftedMean = 0, partSum = 0, qSlack = 0, margin = 0, scale = 0, restSpread2 = 0;
  double stripPixels[kMaxStrips] = {}, invStripPixels[kMaxStrips] = {}, stripShift[kMaxStrips] = {};

  PartialBound() = default;
  // `bias`: what the partial cross term's taps leave out of each template pixel (b above); the
  // h - k other rows are cut into min(m, h - k, kMaxStrips) strips of nearly equal heights.
  PartialBound(const std::uint8_t* templ, std::int32_t w, std::int32_t h, const TemplateStats& t,
               double threshold, std::int32_t k, std::int32_t bias, std::int32_t m) {
    if (!(threshold > 0) || !std::isfinite(threshold) || k <= 0 || k >= h || !(t.spread > 0))
      return;
    on = true;
    rows = k;
    strips = m < 1 ? 1 : m > kMaxStrips ? kMaxStrips : m;
    if (strips > h - k) strips = h - k;
    auto sums = [&](std::int32_t r0, std::int32_t r1, std::int64_t& sum, std::int64_t& squares) {
      sum = 0, squares = 0;
      for (std::int64_t i = static_cast<std::int64_t>(r0) * w;
           i < static_cast<std::int64_t>(r1) * w; ++i)
        sum += templ[i], squares += static_cast<std::int64_t>(templ[i]) * templ[i];
    };
    std::int64_t sumP, squaresP;
    sums(0, k, sumP, squaresP);
    const double mean = t.sum / t.n, nP = static_cast<double>(k) * w;
    const double bigK = 65025.0 * t.n;
    invN = 1.0 / t.n;
    shiftedMean = mean - bias;
    partSum = static_cast<double>(sumP) - nP * mean;
    double within = 0;
    for (std::int32_t j = 0, start = k; j < strips; ++j) {
      const std::int32_t end =
          k + static_cast<std::int32_t>(static_cast<std::int64_t>(h - k) * (j + 1) / strips);
      std::int64_t sumJ, squaresJ;
      sums(start, end, sumJ, squaresJ);
      const double nJ = static_cast<double>(end - start) * w;
      stripEnds[j] = end;
      stripPixels[j] = nJ;
      invStripPixels[j] = 1.0 / nJ;
      stripShift[j] = static_cast<double>(sumJ) / nJ - mean;
      within += std::fmax(static_cast<double>(squaresJ) -
                              static_cast<double>(sumJ) * (static_cast<double>(sumJ) / nJ),
                          0.0);
      start = end;
    }
    restSpread2 = within + 1e-9 * bigK;
    qSlack = 1e-9 * bigK;
    margin = 1e-8 * bigK;
    scale = threshold * threshold * t.spread * t.spread * (1.0 - 2e-5);
  }
};

// Over a row of count placements: clears flags[b] of each block b of kBlockOutputs placements
// where no placement can reach the threshold by the bound (blocks already clear are not read).
// sums and squares: the whole windows' sums; partSums, partSquares and partDots: those of the
// first k rows; ends[j] for j < m - 1: the window sums over the first stripEnds[j] rows (the
// last strip ends with the window). A kernel, like MayReachRow: each kernel unit builds its own.
using PartialBoundFn = void (*)(const PartialBound& p, const std::int32_t* sums,
                                const std::int32_t* squares, const std::int32_t* partSums,
                                const std::int32_t* partSquares, const std::int32_t* partDots,
                                const std::int32_t* const* ends, std::int32_t count,
                                std::uint8_t* flags);

// Whether placements i < count may reach the threshold. kVectors: the traits' vectors of
// doubles (with roots and comparisons, as the score rows use them) take whole vectors first.
// mingw's gcc 12 warns, inlining this into PartialBoundRow, that the tail loop would overflow an
// index after 2^30 iterations; count is at most kBlockOutputs (32), so the warning is false.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Waggressive-loop-optimizations"
#endif
template <class Isa, bool kVectors>
static inline bool PartialBoundMayReach(const PartialBound& p, const std::int32_t* sums,
                                        const std::int32_t* squares, const std::int32_t* partSums,
                                        const std::int32_t* partSquares,
                                        const std::int32_t* partDots,
                                        const std::int32_t* const* ends, std::int32_t first,
                                        std::int32_t count) {
  std::int32_t i = 0;
  if constexpr (kVectors) {
    using VecD = typename Isa::VecD;
    constexpr std::int32_t L = Isa::kDoubleLanes;
    const VecD invN = Isa::Set1D(p.invN), shiftedMean = Isa::Set1D(p.shiftedMean),
               partSum = Isa::Set1D(p.partSum);
    const VecD qSlack = Isa::Set1D(p.qSlack);
    const VecD rest = Isa::Set1D(p.restSpread2), margin = Isa::Set1D(p.margin),
               scale = Isa::Set1D(p.scale);
    const VecD zero = Isa::Set1D(0.0), one = Isa::Set1D(1.0);
    VecD keep = zero;
    for (; i + L <= count; i += L) {
      const VecD s = Isa::Int32ToDouble(sums + i), mean = Isa::Mul(s, invN);
      const VecD q = Isa::Int32ToDouble(squares + i);
      const VecD v = Isa::Sub(q, Isa::Mul(s, mean));
      const VecD sp = Isa::Int32ToDouble(partSums + i);
      const VecD numP =
          Isa::Sub(Isa::Sub(Isa::Int32ToDouble(partDots + i), Isa::Mul(shiftedMean, sp)),
                   Isa::Mul(mean, partSum));
      VecD qW = Isa::Sub(q, Isa::Int32ToDouble(partSquares + i)), shift = zero;
      VecD lower = sp;
      for (std::int32_t j = 0; j < p.strips; ++j) {
        const VecD upper = j + 1 < p.strips ? Isa::Int32ToDouble(ends[j] + first + i) : s;
        const VecD sj = Isa::Sub(upper, lower);
        qW = Isa::Sub(qW, Isa::Mul(sj, Isa::Mul(sj, Isa::Set1D(p.invStripPixels[j]))));
        shift =
            Isa::AddD(shift, Isa::Mul(Isa::Sub(sj, Isa::Mul(Isa::Set1D(p.stripPixels[j]), mean)),
                                      Isa::Set1D(p.stripShift[j])));
        lower = upper;
      }
      VecD qR = Isa::AddD(qW, qSlack);
      qR = Isa::Select(Isa::LessOrEqual(qR, zero), zero, qR);
      const VecD bound =
          Isa::AddD(Isa::AddD(Isa::AddD(numP, shift), Isa::Sqrt(Isa::Mul(qR, rest))), margin);
      const VecD reaches =
          Isa::Select(Isa::LessOrEqual(Isa::Mul(scale, v), Isa::Mul(bound, bound)), one, keep);
      keep = Isa::Select(Isa::LessOrEqual(zero, bound), reaches, keep);
    }
    double lanes[L];
    Isa::StoreD(lanes, keep);
    for (std::int32_t j = 0; j < L; ++j)
      if (lanes[j] != 0) return true;
  }
  std::uint64_t keep = 0;
  for (; i < count; ++i) {
    const double s = sums[i], mean = s * p.invN;
    const double q = squares[i];
    const double v = q - s * mean;
    const double sp = partSums[i];
    const double numP = (static_cast<double>(partDots[i]) - p.shiftedMean * sp) - mean * p.partSum;
    double qW = q - static_cast<double>(partSquares[i]), shift = 0, lower = sp;
    for (std::int32_t j = 0; j < p.strips; ++j) {
      const double upper = j + 1 < p.strips ? static_cast<double>(ends[j][first + i]) : s;
      const double sj = upper - lower;
      qW = qW - sj * (sj * p.invStripPixels[j]);
      shift = shift + (sj - p.stripPixels[j] * mean) * p.stripShift[j];
      lower = upper;
    }
    double qR = qW + p.qSlack;
    qR = qR <= 0 ? 0.0 : qR;
    const double bound = ((numP + shift) + std::sqrt(qR * p.restSpread2)) + p.margin;
    const double gap = bound * bound - p.scale * v;
    std::uint64_t boundBits, gapBits;
    std::memcpy(&boundBits, &bound, sizeof boundBits);
    std::memcpy(&gapBits, &gap, sizeof gapBits);
    keep |= ~(boundBits | gapBits);  // both sign bits clear: the bound may reach, keep
  }
  return (keep >> 63) != 0;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

template <class Isa, bool kVectors = true>
static inline void PartialBoundRow(const PartialBound& p, const std::int32_t* sums,
                                   const std::int32_t* squares, const std::int32_t* partSums,
                                   const std::int32_t* partSquares, const std::int32_t* partDots,
                                   const std::int32_t* const* ends, std::int32_t count,
                                   std::uint8_t* flags) {
  for (std::int32_t first = 0, b = 0; first < count; first += kBlockOutputs, ++b) {
    if (!flags[b]) continue;
    const std::int32_t n = count - first >= kBlockOutputs ? kBlockOutputs : count - first;
    flags[b] = n == kBlockOutputs
                   ? PartialBoundMayReach<Isa, kVectors>(
                         p, sums + first, squares + first, partSums + first, partSquares + first,
                         partDots + first, ends, first, kBlockOutputs)
                   : PartialBoundMayReach<Isa, kVectors>(p, sums + first, squares + first,
                                                         partSums + first, partSquares + first,
                                                         partDots + first, ends, first, n);
  }
}

}  // namespace imgseek
