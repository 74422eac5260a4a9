#include "match/fft_transform.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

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
inline void Multiply(__m128d xr, __m128d xi, __m128d wr, __m128d wi, __m128d& pr, __m128d& pi) {
  pr = _mm_sub_pd(_mm_mul_pd(xr, wr), _mm_mul_pd(xi, wi));
  pi = _mm_add_pd(_mm_mul_pd(xr, wi), _mm_mul_pd(xi, wr));
}

template <bool kInverse>
void Strip(double* re, double* im, std::ptrdiff_t stride, std::int32_t width,
           const FftTwiddles& tw) {
  const std::int32_t n = tw.n;
  auto butterflies = [&](std::int32_t m) {
    const std::int32_t step = n / (2 * m);
    for (std::int32_t b = 0; b < n; b += 2 * m) {
      for (std::int32_t j = 0; j < m; ++j) {
        const __m128d wr = _mm_set1_pd(tw.re[static_cast<std::size_t>(j) * step]);
        // The inverse uses the conjugate factor.
        const __m128d wi = _mm_set1_pd(kInverse ? -tw.im[static_cast<std::size_t>(j) * step]
                                                : tw.im[static_cast<std::size_t>(j) * step]);
        double* ar = re + (b + j) * stride;
        double* ai = im + (b + j) * stride;
        double* cr = ar + m * stride;
        double* ci = ai + m * stride;
        for (std::int32_t x = 0; x < width; x += 2) {
          const __m128d a0 = _mm_loadu_pd(ar + x), a1 = _mm_loadu_pd(ai + x);
          const __m128d c0 = _mm_loadu_pd(cr + x), c1 = _mm_loadu_pd(ci + x);
          if (!kInverse) {
            // (a, c) -> (a + c, (a - c) w)
            __m128d pr, pi;
            Multiply(_mm_sub_pd(a0, c0), _mm_sub_pd(a1, c1), wr, wi, pr, pi);
            _mm_storeu_pd(ar + x, _mm_add_pd(a0, c0));
            _mm_storeu_pd(ai + x, _mm_add_pd(a1, c1));
            _mm_storeu_pd(cr + x, pr);
            _mm_storeu_pd(ci + x, pi);
          } else {
            // The adjoint: (a, c) -> (a + conj(w) c, a - conj(w) c)
            __m128d pr, pi;
            Multiply(c0, c1, wr, wi, pr, pi);
            _mm_storeu_pd(ar + x, _mm_add_pd(a0, pr));
            _mm_storeu_pd(ai + x, _mm_add_pd(a1, pi));
            _mm_storeu_pd(cr + x, _mm_sub_pd(a0, pr));
            _mm_storeu_pd(ci + x, _mm_sub_pd(a1, pi));
          }
        }
      }
    }
  };
  if (!kInverse) {
    for (std::int32_t m = n / 2; m >= 1; m /= 2) butterflies(m);
  } else {
    for (std::int32_t m = 1; m < n; m *= 2) butterflies(m);
  }
}

template <bool kInverse>
void Columns(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
             const FftTwiddles& tw) {
  const std::int32_t even = (columns + 1) / 2 * 2;
  const std::int32_t width =
      std::max(2, std::min(kFftMaxStripColumns, kFftStripEntries / tw.n));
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
        for (std::int32_t c = c0; c < c1; ++c)
          out[c * outStride + r] = in[r * inStride + c];
    }
  }
}

}  // namespace imgseek
