// An upper bound on a placement's score from the sums of the window over cells of the template
// (block means at one level of a pyramid), so that the cross term is computed only for blocks
// of placements where some placement may still reach the threshold. Like the score filter it
// only ever says "maybe" too often: a placement whose score as the scan computes it reaches the
// threshold always passes, so the finds are the same, bit for bit.
//
// The template is cut into gx x gy cells b of cw x ch pixels (n pixels each) from its top left
// corner, and the rest, if any, is one more region b = L of nL pixels. With s the window's
// pixels, t the template's, S_b and T_b their sums over b, Q_b the window's sum of squares over
// b, means s' = S / N, t' = T / N and d_b = T_b / n_b - t', the numerator is
//   num = sum_b [sum_b (s - S_b / n_b)(t - T_b / n_b)] + sum_b S_b d_b
// (the cells' terms n_b (S_b / n_b - s') d_b lose their s' as sum_b n_b d_b = 0), and by
// Cauchy-Schwarz within each cell and then across the cells, weighted by any g_b > 0,
//   num <= sum_b S_b d_b + sum_b sqrt(a_b c_b) <= sum_b S_b d_b + sqrt(sum_b g_b a_b x C)
// with a_b = Q_b - S_b^2 / n_b the window's centred energy in b, c_b the template's and C =
// sum_b c_b / g_b. Cells where the template is flat (c_b = 0) drop out of the root; g_b =
// sqrt(c_b) weighs the window's energy where the template has its own, which is where the
// bound gains on the plain Cauchy-Schwarz of the whole window (measured on 1080p photographs
// and screenshots with 48 x 48 to 128 x 128 templates: at 0.9, cells of 8 x 8 leave under 1% of
// the blocks of 32 placements, cells of 16 x 16 under 4% of a photograph's).
//
// Arithmetic. E_b = n Q_b - S_b^2 = n a_b is an exact integer below 65,025 n^2 / 4 < 2^31 for
// n <= 256, formed modulo 2^32 once a box of the tile (scan/cell_boxes.h) and kept as a float
// (one rounding, 2^-24 relatively); S_b is kept as a float too, exactly (at most 65,280). With
// float weights w_b near sqrt(c_b) / n, g_b is n w_b exactly, so that C (a template constant
// in doubles, raised by 1e-9 relatively) is formed from the weights used, and A = sum over the
// cells of w_b E_b = sum g_b a_b. A is summed in floats: every term is at least 0, so the sum
// is within (m + 3) 2^-24 <= 1e-4 of the true one relatively for m <= 1,000 cells, and A (1 +
// 1e-4) bounds it from above. The shift sum_b S_b d_b over the cells is summed in floats as
// well: its error is at most (m + 3) 2^-24 sum_b S_b |d_b| <= 1e-4 dMax S, which is added to the
// bound. The region L is taken in doubles (S_L = S - sum S_b and Q_L = Q - sum Q_b exact; a_L
// within 4 u K of its true value, u = 2^-53, K = 65,025 N, raised by 1e-9 K; its weight g_L =
// sqrt(c_L)). The root of the product (at most K / 4) and the last sums take a few roundings
// of u on values below 4 K; the margin 1e-8 K covers those and the exact path's own error on num
// (4 u K, score_filter.h). The test of the bound L against t spread sqrt(v) is
// partial_bound.h's: L < 0 or L^2 < t^2 spread^2 v (1 -
// 2e-5) means that the computed score is below t. Flat windows are never candidates.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

// Cells of at most this many pixels keep n R_b below 2^31.
constexpr std::int32_t kMaxCellPixels = 256;
// Rows of cells a template may have (the scan keeps a row pointer each on its stack), and cells
// (the float sums' bound below counts them).
constexpr std::int32_t kMaxCellRows = 64;
constexpr std::int32_t kMaxCells = 1000;

struct CellBound {
  bool on = false;
  std::int32_t cw = 0, ch = 0, gx = 0, gy = 0;
  std::int32_t n = 0;                // cw x ch
  bool rest = false;                 // a region L beyond the cells
  std::vector<float> weight, shift;  // gx x gy, row by row: w_b and d_b
  double invN = 0, restPixels = 0, invRestPixels = 0, restWeight = 0, restShift = 0;
  double cellSum = 0;     // C
  double shiftSlack = 0;  // 1e-4 dMax
  double margin = 0, scale = 0, qSlack = 0;

  CellBound() = default;
  // Cells of cw x ch on a w x h template (cw <= w, ch <= h, cw ch <= kMaxCellPixels).
  CellBound(const std::uint8_t* templ, std::int32_t w, std::int32_t h, const TemplateStats& t,
            double threshold, std::int32_t cellW, std::int32_t cellH) {
    if (!(threshold > 0) || !std::isfinite(threshold) || !(t.spread > 0) || cellW < 1 ||
        cellH < 1 || cellW > w || cellH > h || cellW * cellH > kMaxCellPixels ||
        h / cellH > kMaxCellRows || (w / cellW) * (h / cellH) > kMaxCells)
      return;
    on = true;
    cw = cellW, ch = cellH, gx = w / cw, gy = h / ch, n = cw * ch;
    const double mean = t.sum / t.n, bigK = 65025.0 * t.n;
    weight.resize(static_cast<std::size_t>(gx) * gy);
    shift.resize(weight.size());
    std::int64_t cellsSum = 0, cellsSquares = 0;
    double dMax = 0;
    for (std::int32_t j = 0; j < gy; ++j) {
      for (std::int32_t i = 0; i < gx; ++i) {
        std::int64_t sum = 0, squares = 0;
        for (std::int32_t y = j * ch; y < (j + 1) * ch; ++y)
          for (std::int32_t x = i * cw; x < (i + 1) * cw; ++x) {
            const std::int64_t p = templ[static_cast<std::ptrdiff_t>(y) * w + x];
            sum += p, squares += p * p;
          }
        cellsSum += sum, cellsSquares += squares;
        const std::int64_t nc = static_cast<std::int64_t>(n) * squares - sum * sum;  // n c_b
        const double d = static_cast<double>(sum) / n - mean;
        const std::size_t b = static_cast<std::size_t>(j) * gx + i;
        shift[b] = static_cast<float>(d);
        dMax = std::fmax(dMax, std::fabs(d));
        if (nc > 0) {
          const double g = std::sqrt(static_cast<double>(nc) / n);
          const float wb = static_cast<float>(g / n);
          weight[b] = wb;
          // The g_b that the float weight stands for: w_b n, whatever its rounding.
          cellSum += (static_cast<double>(nc) / n) / (static_cast<double>(wb) * n);
        }
      }
    }
    restPixels = t.n - static_cast<double>(n) * gx * gy;
    rest = restPixels > 0;
    if (rest) {
      const double restSum = t.sum - static_cast<double>(cellsSum);
      const double restSquares = t.sumSquares - static_cast<double>(cellsSquares);
      invRestPixels = 1.0 / restPixels;
      restShift = restSum / restPixels - mean;
      const double c = std::fmax(restSquares - restSum * (restSum / restPixels), 0.0);
      if (c > 0) {
        restWeight = std::sqrt(c);
        cellSum += c / restWeight;
      }
    }
    invN = 1.0 / t.n;
    cellSum = cellSum * (1 + 1e-9) + 1e-9;
    shiftSlack = 1e-4 * dMax;
    qSlack = 1e-9 * bigK;
    margin = 1e-8 * bigK;
    scale = threshold * threshold * t.spread * t.spread * (1.0 - 2e-5);
  }
};

// The rows of box entries a placement row reads, cell row j (j < gy) at [j]: entry x + i cw is
// cell (i, j) of placement x, each row readable up to kBlockOutputs entries past count + (gx -
// 1) cw. sums and squares are read only where the template has a rest.
struct CellRows {
  const float* sumsF[kMaxCellRows];
  const float* energies[kMaxCellRows];
  const std::int32_t* sums[kMaxCellRows];
  const std::int32_t* squares[kMaxCellRows];
};

// Over a row of count placements: clears flags[b] of each block b of kBlockOutputs placements
// where no placement can reach the threshold by the bound (blocks already clear are not read).
// sums and squares: the whole windows' sums. A kernel, like MayReachRow: each kernel unit builds
// its own, the loops in its vectors.
using CellBoundFn = void (*)(const CellBound& p, const std::int32_t* sums,
                             const std::int32_t* squares, const CellRows& rows, std::int32_t count,
                             std::uint8_t* flags);

// kVectors: the traits' vectors of doubles (with roots and comparisons, as the score rows use
// them) take whole vectors of the last step.
template <class Isa, bool kVectors>
static inline bool CellBoundMayReach(const CellBound& p, const std::int32_t* sums,
                                     const std::int32_t* squares, const CellRows& rows,
                                     std::int32_t first, std::int32_t count) {
  constexpr std::int32_t B = kBlockOutputs;
  float energy[B] = {}, shift[B] = {};
  std::int32_t blockSums[B] = {}, blockSquares[B] = {};
  for (std::int32_t j = 0; j < p.gy; ++j) {
    const float* weights = p.weight.data() + static_cast<std::size_t>(j) * p.gx;
    const float* shifts = p.shift.data() + static_cast<std::size_t>(j) * p.gx;
    for (std::int32_t i = 0; i < p.gx; ++i) {
      const std::ptrdiff_t o = first + static_cast<std::ptrdiff_t>(i) * p.cw;
      const float* __restrict s = rows.sumsF[j] + o;
      const float* __restrict r = rows.energies[j] + o;
      const float wb = weights[i], db = shifts[i];
      // Whole blocks: the entries past count are readable and their flags unread.
      for (std::int32_t x = 0; x < B; ++x) {
        energy[x] = energy[x] + wb * r[x];
        shift[x] = shift[x] + db * s[x];
      }
    }
  }
  if (p.rest) {
    for (std::int32_t j = 0; j < p.gy; ++j) {
      for (std::int32_t i = 0; i < p.gx; ++i) {
        const std::ptrdiff_t o = first + static_cast<std::ptrdiff_t>(i) * p.cw;
        const std::int32_t* __restrict s = rows.sums[j] + o;
        const std::int32_t* __restrict q = rows.squares[j] + o;
        for (std::int32_t x = 0; x < B; ++x) {
          blockSums[x] = static_cast<std::int32_t>(static_cast<std::uint32_t>(blockSums[x]) +
                                                   static_cast<std::uint32_t>(s[x]));
          blockSquares[x] = static_cast<std::int32_t>(static_cast<std::uint32_t>(blockSquares[x]) +
                                                      static_cast<std::uint32_t>(q[x]));
        }
      }
    }
  }
  double energies[B], shifts[B];
  for (std::int32_t x = 0; x < B; ++x)
    energies[x] = static_cast<double>(energy[x]) * (1 + 1e-4), shifts[x] = shift[x];
  std::int32_t x = 0;
  if constexpr (kVectors) {
    using VecD = typename Isa::VecD;
    constexpr std::int32_t L = Isa::kDoubleLanes;
    const VecD invN = Isa::Set1D(p.invN), slack = Isa::Set1D(p.shiftSlack),
               cellSum = Isa::Set1D(p.cellSum), margin = Isa::Set1D(p.margin),
               scale = Isa::Set1D(p.scale), zero = Isa::Set1D(0.0), one = Isa::Set1D(1.0);
    const VecD invRest = Isa::Set1D(p.invRestPixels), qSlack = Isa::Set1D(p.qSlack),
               restWeight = Isa::Set1D(p.restWeight), restShift = Isa::Set1D(p.restShift);
    VecD keep = zero;
    for (; x + L <= count; x += L) {
      const VecD s = Isa::Int32ToDouble(sums + x), q = Isa::Int32ToDouble(squares + x);
      const VecD v = Isa::Sub(q, Isa::Mul(s, Isa::Mul(s, invN)));
      VecD a = Isa::LoadD(energies + x);
      VecD sh = Isa::AddD(Isa::LoadD(shifts + x), Isa::Mul(slack, s));
      if (p.rest) {
        const VecD sL = Isa::Sub(s, Isa::Int32ToDouble(blockSums + x));
        const VecD qL = Isa::Sub(q, Isa::Int32ToDouble(blockSquares + x));
        VecD aL = Isa::AddD(Isa::Sub(qL, Isa::Mul(sL, Isa::Mul(sL, invRest))), qSlack);
        aL = Isa::Select(Isa::LessOrEqual(aL, zero), zero, aL);
        a = Isa::AddD(a, Isa::Mul(aL, restWeight));
        sh = Isa::AddD(sh, Isa::Mul(sL, restShift));
      }
      const VecD bound = Isa::AddD(Isa::AddD(sh, Isa::Sqrt(Isa::Mul(a, cellSum))), margin);
      const VecD reaches =
          Isa::Select(Isa::LessOrEqual(Isa::Mul(scale, v), Isa::Mul(bound, bound)), one, keep);
      keep = Isa::Select(Isa::LessOrEqual(zero, bound), reaches, keep);
    }
    double lanes[L];
    Isa::StoreD(lanes, keep);
    for (std::int32_t k = 0; k < L; ++k)
      if (lanes[k] != 0) return true;
  }
  std::uint64_t keep = 0;
  for (; x < count; ++x) {
    const double s = sums[x], q = squares[x];
    const double v = q - s * (s * p.invN);
    double a = energies[x];
    double sh = shifts[x] + p.shiftSlack * s;
    if (p.rest) {
      const double sL = s - blockSums[x], qL = q - blockSquares[x];
      const double aL = (qL - sL * (sL * p.invRestPixels)) + p.qSlack;
      a = a + (aL <= 0 ? 0.0 : aL) * p.restWeight;
      sh = sh + sL * p.restShift;
    }
    const double bound = (sh + std::sqrt(a * p.cellSum)) + p.margin;
    const double gap = bound * bound - p.scale * v;
    std::uint64_t boundBits, gapBits;
    std::memcpy(&boundBits, &bound, sizeof boundBits);
    std::memcpy(&gapBits, &gap, sizeof gapBits);
    keep |= ~(boundBits | gapBits);  // both sign bits clear: the bound may reach, keep
  }
  return (keep >> 63) != 0;
}

template <class Isa, bool kVectors = true>
static inline void CellBoundRow(const CellBound& p, const std::int32_t* sums,
                                const std::int32_t* squares, const CellRows& rows,
                                std::int32_t count, std::uint8_t* flags) {
  for (std::int32_t first = 0, b = 0; first < count; first += kBlockOutputs, ++b) {
    if (!flags[b]) continue;
    const std::int32_t n = count - first >= kBlockOutputs ? kBlockOutputs : count - first;
    flags[b] = CellBoundMayReach<Isa, kVectors>(p, sums + first, squares + first, rows, first, n);
  }
}

}  // namespace imgseek
