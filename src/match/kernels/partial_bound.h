// An upper bound on a placement's score from its cross term over the template's first k rows
// alone (bounded partial correlation), so that the cross term over the other h - k rows is
// computed only for blocks where some placement may still reach the threshold. Like the score
// filter it only ever says "maybe" too often: a placement whose score as the scan computes it
// reaches the threshold always passes, so the finds are the same, bit for bit.
//
// With s the window's pixels, t the template's, means s' = S / N and t' = T / N, P the first k
// rows and R the others, the score's numerator is
//   num = sum_P (s - s')(t - t') + sum_R (s - s')(t - t') <= numP + sqrt(qR tR)
// by Cauchy-Schwarz on R, where numP = dP - (t' - b) SP - s' cP is the first sum from the
// partial cross term dP = sum_P s (t - b) (b = 128 for the byte dot products' taps, else 0), the
// partial window sum SP and the constant cP = sum_P (t - t'); qR = sum_R (s - s')^2 = v - qP with
// v = Q - S s' (N times the window's variance) and qP = QP - s' (2 SP - kw s'); and the
// constant tR = sum_R (t - t')^2. A placement is dropped when numP + sqrt(qR tR) < t sqrt(v) spread.
//
// In doubles (inputs are exact integers; K = 65,025 N bounds every product and sum, u = 2^-53):
// numP and qR take about ten roundings each on values of at most 4K, so each is within 64 u K of
// its true value; qR is raised by 1e-9 K and tR by 1e-9 K before the root, which then bounds
// the true root from above up to its own two roundings (2 u K). The margin 1e-8 K > 70 u K covers
// those and the exact path's own error on num (4 u K, score_filter.h). On the right, v is
// within 3 u K of its true value and v >= 1/2 off a flat window, so sqrt(v) is within 7e-7
// relatively (N <= 33,025): the factor 1 - 1e-5 leaves the exact path's division and root (a
// few u) far inside. So a dropped placement's true numerator is below t (1 - 6e-7) times its
// true denominator less 4 u K, and its computed score is below t. Flat windows are never
// candidates (their score is NaN), whatever the bound says of them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

struct PartialBound {
  bool on = false;        // a positive, finite threshold and 0 < rows < h
  std::int32_t rows = 0;  // k: the template rows of the partial cross term
  double invN = 0, shiftedMean = 0, partSum = 0, partPixels = 0, restSpread2 = 0, qSlack = 0, margin = 0,
         scale = 0;

  // `bias`: what the partial cross term's taps leave out of each template pixel (b above).
  PartialBound(const std::uint8_t* templ, std::int32_t w, std::int32_t h, const TemplateStats& t, double threshold,
               std::int32_t k, std::int32_t bias) {
    if (!(threshold > 0) || !std::isfinite(threshold) || k <= 0 || k >= h || !(t.spread > 0)) return;
    on = true;
    rows = k;
    std::int64_t sumP = 0, squaresP = 0;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(k) * w; ++i)
      sumP += templ[i], squaresP += static_cast<std::int64_t>(templ[i]) * templ[i];
    const double mean = t.sum / t.n, nP = static_cast<double>(k) * w, nR = t.n - nP;
    const double bigK = 65025.0 * t.n;
    invN = 1.0 / t.n;
    shiftedMean = mean - bias;
    partSum = static_cast<double>(sumP) - nP * mean;
    partPixels = nP;
    const double sumR = t.sum - static_cast<double>(sumP), squaresR = t.sumSquares - static_cast<double>(squaresP);
    restSpread2 = std::fmax(squaresR - 2 * mean * sumR + nR * mean * mean, 0.0) + 1e-9 * bigK;
    qSlack = 1e-9 * bigK;
    margin = 1e-8 * bigK;
    scale = threshold * t.spread * (1.0 - 1e-5);
  }
};

// Over a row of count placements: clears flags[b] of each block b of kBlockOutputs placements
// where no placement can reach the threshold by the bound (blocks already clear are not read).
// sums and squares: the whole windows' sums; partSums, partSquares and partDots: those of the
// first k rows. A kernel, like MayReachRow: each kernel unit builds its own, in the same
// operations.
using PartialBoundFn = void (*)(const PartialBound& p, const std::int32_t* sums, const std::int32_t* squares,
                                const std::int32_t* partSums, const std::int32_t* partSquares,
                                const std::int32_t* partDots, std::int32_t count, std::uint8_t* flags);

template <class Isa = void>
static inline bool PartialBoundMayReach(const PartialBound& p, const std::int32_t* sums, const std::int32_t* squares,
                                        const std::int32_t* partSums, const std::int32_t* partSquares,
                                        const std::int32_t* partDots, std::int32_t count) {
  std::uint64_t keep = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const double s = sums[i], mean = s * p.invN;
    const double v = static_cast<double>(squares[i]) - s * mean;
    const double sp = partSums[i];
    const double numP = (static_cast<double>(partDots[i]) - p.shiftedMean * sp) - mean * p.partSum;
    const double qP = static_cast<double>(partSquares[i]) - mean * (2 * sp - p.partPixels * mean);
    const double qR = std::fmax(v - qP + p.qSlack, 0.0);
    const double bound = numP + std::sqrt(qR * p.restSpread2) + p.margin;
    const double gap = bound - p.scale * std::sqrt(std::fmax(v, 0.0));
    std::uint64_t gapBits;
    std::memcpy(&gapBits, &gap, sizeof gapBits);
    keep |= ~gapBits;  // the sign bit clear: bound >= threshold's side, keep
  }
  return (keep >> 63) != 0;
}

template <class Isa = void>
static inline void PartialBoundRow(const PartialBound& p, const std::int32_t* sums, const std::int32_t* squares,
                                   const std::int32_t* partSums, const std::int32_t* partSquares,
                                   const std::int32_t* partDots, std::int32_t count, std::uint8_t* flags) {
  for (std::int32_t first = 0, b = 0; first < count; first += kBlockOutputs, ++b) {
    if (!flags[b]) continue;
    const std::int32_t n = count - first >= kBlockOutputs ? kBlockOutputs : count - first;
    flags[b] = n == kBlockOutputs
                   ? PartialBoundMayReach<Isa>(p, sums + first, squares + first, partSums + first,
                                               partSquares + first, partDots + first, kBlockOutputs)
                   : PartialBoundMayReach<Isa>(p, sums + first, squares + first, partSums + first,
                                               partSquares + first, partDots + first, n);
  }
}

}  // namespace imgseek
