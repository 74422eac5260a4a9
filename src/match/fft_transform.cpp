#include "match/fft_transform.h"

#include <algorithm>
#include <cmath>

#include "match/double_pairs.h"

namespace imgseek {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// cos and sin of 2 pi k / n for 0 <= k < n / 2. 2 pi / n is exact (n is a power of two), the
// product with k rounds once, and the angle passed to cos or sin is at most pi / 4.
void CosSin(std::int32_t k, std::int32_t n, double& c, double& s) {
  if (k <= n / 8) {
    const double t = static_cast<double>(k) * (kTwoPi / n);
    c = std::cos(t), s = std::sin(t);
  } else if (k <= n / 4) {
    const double t = static_cast<double>(n / 4 - k) * (kTwoPi / n);
    c = std::sin(t), s = std::cos(t);
  } else {
    double cj, sj;
    CosSin(k - n / 4, n, cj, sj);
    c = -sj, s = cj;
  }
}

// The complex product (xr + i xi)(wr + i wi), lane by lane, with the same IEEE operations in
// every build.
inline void Multiply(DoublePair xr, DoublePair xi, DoublePair wr, DoublePair wi, DoublePair& pr, DoublePair& pi) {
  pr = SubPair(MulPair(xr, wr), MulPair(xi, wi));
  pi = AddPair(MulPair(xr, wi), MulPair(xi, wr));
}

// Butterfly (a, c) of a stage, in place: forward (a, c) -> (a + c, (a - c) w); inverse, the
// adjoint, (a, c) -> (a + conj(w) c, a - conj(w) c) (the caller passes conj(w)).
template <bool kInverse>
inline void Butterfly(DoublePair& ar, DoublePair& ai, DoublePair& cr, DoublePair& ci, DoublePair wr, DoublePair wi) {
  DoublePair pr, pi;
  if (!kInverse) {
    Multiply(SubPair(ar, cr), SubPair(ai, ci), wr, wi, pr, pi);
    ar = AddPair(ar, cr), ai = AddPair(ai, ci);
  } else {
    Multiply(cr, ci, wr, wi, pr, pi);
    cr = SubPair(ar, pr), ci = SubPair(ai, pi);
    ar = AddPair(ar, pr), ai = AddPair(ai, pi);
    return;
  }
  cr = pr, ci = pi;
}

template <bool kInverse>
struct StripPass {
  double* re;
  double* im;
  std::ptrdiff_t stride;
  std::int32_t width;
  const FftTwiddles& tw;

  // exp(-2 pi i k / n), conjugated for the inverse, in both lanes.
  void Factor(std::int32_t k, DoublePair& wr, DoublePair& wi) const {
    wr = SplatPair(tw.re[static_cast<std::size_t>(k)]);
    wi = SplatPair(kInverse ? -tw.im[static_cast<std::size_t>(k)]
                              : tw.im[static_cast<std::size_t>(k)]);
  }

  // The stage pairing rows j and j + m in blocks of 2m, factor exp(-2 pi i j / 2m).
  void Stage(std::int32_t m) const {
    const std::int32_t step = tw.n / (2 * m);
    for (std::int32_t b = 0; b < tw.n; b += 2 * m) {
      for (std::int32_t j = 0; j < m; ++j) {
        DoublePair wr, wi;
        Factor(j * step, wr, wi);
        double* ar = re + (b + j) * stride;
        double* ai = im + (b + j) * stride;
        double* cr = ar + m * stride;
        double* ci = ai + m * stride;
        for (std::int32_t x = 0; x < width; x += 2) {
          DoublePair a0 = LoadPair(ar + x), a1 = LoadPair(ai + x);
          DoublePair c0 = LoadPair(cr + x), c1 = LoadPair(ci + x);
          Butterfly<kInverse>(a0, a1, c0, c1, wr, wi);
          StorePair(ar + x, a0), StorePair(ai + x, a1);
          StorePair(cr + x, c0), StorePair(ci + x, c1);
        }
      }
    }
  }

  // Stages m and m / 2 in one pass over the rows, in registers: the same operations on the
  // same values as the two stages one after the other (the forward order m then m / 2, the
  // inverse m / 2 then m), so the same bits and the same error, with half the memory traffic.
  void TwoStages(std::int32_t m) const {
    const std::int32_t step = tw.n / (2 * m), q = m / 2;
    for (std::int32_t b = 0; b < tw.n; b += 2 * m) {
      for (std::int32_t j = 0; j < q; ++j) {
        DoublePair w1r, w1i, w2r, w2i, w3r, w3i;
        Factor(j * step, w1r, w1i);        // stage m, rows j and j + m
        Factor((j + q) * step, w2r, w2i);  // stage m, rows j + q and j + q + m
        Factor(j * 2 * step, w3r, w3i);    // stage m / 2, both pairs
        double* r0 = re + (b + j) * stride;
        double* i0 = im + (b + j) * stride;
        double* r1 = r0 + q * stride;
        double* i1 = i0 + q * stride;
        double* r2 = r1 + q * stride;
        double* i2 = i1 + q * stride;
        double* r3 = r2 + q * stride;
        double* i3 = i2 + q * stride;
        for (std::int32_t x = 0; x < width; x += 2) {
          DoublePair a0 = LoadPair(r0 + x), a1 = LoadPair(i0 + x);
          DoublePair b0 = LoadPair(r1 + x), b1 = LoadPair(i1 + x);
          DoublePair c0 = LoadPair(r2 + x), c1 = LoadPair(i2 + x);
          DoublePair d0 = LoadPair(r3 + x), d1 = LoadPair(i3 + x);
          if (!kInverse) {
            Butterfly<false>(a0, a1, c0, c1, w1r, w1i);
            Butterfly<false>(b0, b1, d0, d1, w2r, w2i);
            Butterfly<false>(a0, a1, b0, b1, w3r, w3i);
            Butterfly<false>(c0, c1, d0, d1, w3r, w3i);
          } else {
            Butterfly<true>(a0, a1, b0, b1, w3r, w3i);
            Butterfly<true>(c0, c1, d0, d1, w3r, w3i);
            Butterfly<true>(a0, a1, c0, c1, w1r, w1i);
            Butterfly<true>(b0, b1, d0, d1, w2r, w2i);
          }
          StorePair(r0 + x, a0), StorePair(i0 + x, a1);
          StorePair(r1 + x, b0), StorePair(i1 + x, b1);
          StorePair(r2 + x, c0), StorePair(i2 + x, c1);
          StorePair(r3 + x, d0), StorePair(i3 + x, d1);
        }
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

template <bool kInverse>
void Strip(double* re, double* im, std::ptrdiff_t stride, std::int32_t width,
           const FftTwiddles& tw) {
  StripPass<kInverse>{re, im, stride, width, tw}.Run();
}

template <bool kInverse>
void Columns(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
             const FftTwiddles& tw) {
  const std::int32_t even = (columns + 1) / 2 * 2;
  const std::int32_t width = std::max(2, std::min(kFftMaxStripColumns, kFftStripEntries / tw.n));
  for (std::int32_t x = 0; x < even; x += width)
    Strip<kInverse>(re + x, im + x, stride, std::min(width, even - x), tw);
}

}  // namespace

FftTwiddles MakeFftTwiddles(std::int32_t n) {
  FftTwiddles tw;
  tw.n = n;
  tw.re.resize(static_cast<std::size_t>(n / 2));
  tw.im.resize(tw.re.size());
  for (std::int32_t k = 0; k < n / 2; ++k) {
    double c, s;
    CosSin(k, n, c, s);
    tw.re[static_cast<std::size_t>(k)] = c;
    tw.im[static_cast<std::size_t>(k)] = -s;
  }
  return tw;
}

void FftColumnsForward(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                       const FftTwiddles& tw) {
  Columns<false>(re, im, stride, columns, tw);
}

void FftColumnsInverse(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                       const FftTwiddles& tw) {
  Columns<true>(re, im, stride, columns, tw);
}

void Transpose(const double* in, std::ptrdiff_t inStride, std::int32_t rows, std::int32_t columns,
               double* out, std::ptrdiff_t outStride) {
  // 16 x 16 blocks: a block's 16 source rows and 16 target rows stay in the first-level cache.
  constexpr std::int32_t kBlock = 16;
  for (std::int32_t r0 = 0; r0 < rows; r0 += kBlock) {
    const std::int32_t r1 = std::min(rows, r0 + kBlock);
    for (std::int32_t c0 = 0; c0 < columns; c0 += kBlock) {
      const std::int32_t c1 = std::min(columns, c0 + kBlock);
      for (std::int32_t r = r0; r < r1; ++r)
        for (std::int32_t c = c0; c < c1; ++c) out[c * outStride + r] = in[r * inStride + c];
    }
  }
}

}  // namespace imgseek
