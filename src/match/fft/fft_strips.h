// The column transforms of fft_transform.h written once over lane traits L (VecD,
// kDoubleLanes, LoadD, StoreD, Set1D, AddD, Sub, Mul: one IEEE operation per lane), so that
// every width computes the same operations on every column and gives the same bits: two
// doubles a step in every build (PairLanes), four in the AVX2 unit (its search traits).
// Static, like everything an AVX2 unit includes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "match/fft/double_pairs.h"
#include "match/fft/fft_transform.h"

namespace imgseek {
namespace {

// Two doubles a step, in the names of the search kernels' instruction-set traits (isa_*.h), so
// that the AVX2 unit passes its traits as they are.
struct PairLanes {
  using VecD = DoublePair;
  static constexpr std::int32_t kDoubleLanes = 2;
  static VecD LoadD(const double* p) { return LoadPair(p); }
  static void StoreD(double* p, VecD v) { StorePair(p, v); }
  static VecD Set1D(double v) { return SplatPair(v); }
  static VecD AddD(VecD a, VecD b) { return AddPair(a, b); }
  static VecD Sub(VecD a, VecD b) { return SubPair(a, b); }
  static VecD Mul(VecD a, VecD b) { return MulPair(a, b); }
};

// The complex product (xr + i xi)(wr + i wi), lane by lane, with the same IEEE operations in
// every build.
template <class L>
inline void Multiply(typename L::VecD xr, typename L::VecD xi, typename L::VecD wr,
                     typename L::VecD wi, typename L::VecD& pr, typename L::VecD& pi) {
  pr = L::Sub(L::Mul(xr, wr), L::Mul(xi, wi));
  pi = L::AddD(L::Mul(xr, wi), L::Mul(xi, wr));
}

// Butterfly (a, c) of a stage, in place: forward (a, c) -> (a + c, (a - c) w); inverse, the
// adjoint, (a, c) -> (a + conj(w) c, a - conj(w) c) (the caller passes conj(w)).
template <class L, bool kInverse>
inline void Butterfly(typename L::VecD& ar, typename L::VecD& ai, typename L::VecD& cr,
                      typename L::VecD& ci, typename L::VecD wr, typename L::VecD wi) {
  typename L::VecD pr, pi;
  if (!kInverse) {
    Multiply<L>(L::Sub(ar, cr), L::Sub(ai, ci), wr, wi, pr, pi);
    ar = L::AddD(ar, cr), ai = L::AddD(ai, ci);
  } else {
    Multiply<L>(cr, ci, wr, wi, pr, pi);
    cr = L::Sub(ar, pr), ci = L::Sub(ai, pi);
    ar = L::AddD(ar, pr), ai = L::AddD(ai, pi);
    return;
  }
  cr = pr, ci = pi;
}

template <class V, bool kInverse>
struct StripPass {
  double* re;
  double* im;
  std::ptrdiff_t stride;
  std::int32_t width;
  const FftTwiddles& tw;

  // exp(-2 pi i k / n), conjugated for the inverse, in every lane.
  template <class L>
  void Factor(std::int32_t k, typename L::VecD& wr, typename L::VecD& wi) const {
    wr = L::Set1D(tw.re[static_cast<std::size_t>(k)]);
    wi = L::Set1D(kInverse ? -tw.im[static_cast<std::size_t>(k)]
                           : tw.im[static_cast<std::size_t>(k)]);
  }

  // One butterfly of rows a and c in columns x .. x + L::kDoubleLanes - 1.
  template <class L>
  static void StageStep(double* ar, double* ai, double* cr, double* ci, std::int32_t x,
                        typename L::VecD wr, typename L::VecD wi) {
    typename L::VecD a0 = L::LoadD(ar + x), a1 = L::LoadD(ai + x);
    typename L::VecD c0 = L::LoadD(cr + x), c1 = L::LoadD(ci + x);
    Butterfly<L, kInverse>(a0, a1, c0, c1, wr, wi);
    L::StoreD(ar + x, a0), L::StoreD(ai + x, a1);
    L::StoreD(cr + x, c0), L::StoreD(ci + x, c1);
  }

  // The stage pairing rows j and j + m in blocks of 2m, factor exp(-2 pi i j / 2m).
  void Stage(std::int32_t m) const {
    const std::int32_t step = tw.n / (2 * m);
    for (std::int32_t b = 0; b < tw.n; b += 2 * m) {
      for (std::int32_t j = 0; j < m; ++j) {
        typename V::VecD wr, wi;
        Factor<V>(j * step, wr, wi);
        PairLanes::VecD pwr, pwi;
        Factor<PairLanes>(j * step, pwr, pwi);
        double* ar = re + (b + j) * stride;
        double* ai = im + (b + j) * stride;
        double* cr = ar + m * stride;
        double* ci = ai + m * stride;
        std::int32_t x = 0;
        for (; x + V::kDoubleLanes <= width; x += V::kDoubleLanes)
          StageStep<V>(ar, ai, cr, ci, x, wr, wi);
        for (; x < width; x += 2) StageStep<PairLanes>(ar, ai, cr, ci, x, pwr, pwi);
      }
    }
  }

  // Two stages' butterflies on rows r[0..3] in columns x .. x + L::kDoubleLanes - 1.
  template <class L>
  static void TwoStagesStep(double* const* r, double* const* i, std::int32_t x,
                            const typename L::VecD* w) {
    typename L::VecD a0 = L::LoadD(r[0] + x), a1 = L::LoadD(i[0] + x);
    typename L::VecD b0 = L::LoadD(r[1] + x), b1 = L::LoadD(i[1] + x);
    typename L::VecD c0 = L::LoadD(r[2] + x), c1 = L::LoadD(i[2] + x);
    typename L::VecD d0 = L::LoadD(r[3] + x), d1 = L::LoadD(i[3] + x);
    if (!kInverse) {
      Butterfly<L, false>(a0, a1, c0, c1, w[0], w[1]);
      Butterfly<L, false>(b0, b1, d0, d1, w[2], w[3]);
      Butterfly<L, false>(a0, a1, b0, b1, w[4], w[5]);
      Butterfly<L, false>(c0, c1, d0, d1, w[4], w[5]);
    } else {
      Butterfly<L, true>(a0, a1, b0, b1, w[4], w[5]);
      Butterfly<L, true>(c0, c1, d0, d1, w[4], w[5]);
      Butterfly<L, true>(a0, a1, c0, c1, w[0], w[1]);
      Butterfly<L, true>(b0, b1, d0, d1, w[2], w[3]);
    }
    L::StoreD(r[0] + x, a0), L::StoreD(i[0] + x, a1);
    L::StoreD(r[1] + x, b0), L::StoreD(i[1] + x, b1);
    L::StoreD(r[2] + x, c0), L::StoreD(i[2] + x, c1);
    L::StoreD(r[3] + x, d0), L::StoreD(i[3] + x, d1);
  }

  // Stages m and m / 2 in one pass over the rows, in registers: the same operations on the
  // same values as the two stages one after the other (the forward order m then m / 2, the
  // inverse m / 2 then m), so the same bits and the same error, with half the memory traffic.
  void TwoStages(std::int32_t m) const {
    const std::int32_t step = tw.n / (2 * m), q = m / 2;
    for (std::int32_t b = 0; b < tw.n; b += 2 * m) {
      for (std::int32_t j = 0; j < q; ++j) {
        // Stage m, rows j and j + m; stage m, rows j + q and j + q + m; stage m / 2, both pairs.
        const std::int32_t factors[3] = {j * step, (j + q) * step, j * 2 * step};
        typename V::VecD w[6];
        PairLanes::VecD pw[6];
        for (int f = 0; f < 3; ++f) Factor<V>(factors[f], w[2 * f], w[2 * f + 1]);
        for (int f = 0; f < 3; ++f) Factor<PairLanes>(factors[f], pw[2 * f], pw[2 * f + 1]);
        double* r[4];
        double* i[4];
        for (int k = 0; k < 4; ++k)
          r[k] = re + (b + j + k * q) * stride, i[k] = im + (b + j + k * q) * stride;
        std::int32_t x = 0;
        for (; x + V::kDoubleLanes <= width; x += V::kDoubleLanes) TwoStagesStep<V>(r, i, x, w);
        for (; x < width; x += 2) TwoStagesStep<PairLanes>(r, i, x, pw);
      }
    }
  }

  // Forward: stages m = n / 2, n / 4, .., 1; the inverse runs their adjoints from m = 1 up.
  // Stages go two at a time from the top; with an odd count, stage 1 is alone.
  void Run() const {
    const std::int32_t n = tw.n;
    if (!kInverse) {
      std::int32_t m = n / 2;
      for (; m >= 2; m /= 4) TwoStages(m);
      if (m == 1) Stage(1);
    } else {
      std::int32_t stages = 0;
      while ((1 << stages) < n) ++stages;
      std::int32_t m = 2;
      if (stages % 2) Stage(1), m = 4;
      for (; m <= n / 2; m *= 4) TwoStages(m);
    }
  }
};

// Columns 0 .. columns - 1 (rounded up to an even count) strip by strip, V::kDoubleLanes at a time
// and the last two in pairs where V is wider.
template <class V, bool kInverse>
void FftColumnsWith(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                    const FftTwiddles& tw) {
  const std::int32_t even = (columns + 1) / 2 * 2;
  const std::int32_t width = std::max(2, std::min(kFftMaxStripColumns, kFftStripEntries / tw.n));
  for (std::int32_t x = 0; x < even; x += width)
    StripPass<V, kInverse>{re + x, im + x, stride, std::min(width, even - x), tw}.Run();
}

}  // namespace
}  // namespace imgseek
