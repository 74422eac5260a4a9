#include "match/fft/fft_transform.h"

#include <algorithm>
#include <cmath>

#include "match/fft/fft_strips.h"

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

}  // namespace

FftTwiddles MakeFftTwiddles(std::int32_t n, const FftColumnKernels& columns) {
  FftTwiddles tw;
  tw.n = n;
  tw.columns = &columns;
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
  tw.columns->forward(re, im, stride, columns, tw);
}

void FftColumnsInverse(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                       const FftTwiddles& tw) {
  tw.columns->inverse(re, im, stride, columns, tw);
}

const FftColumnKernels& PairFftColumns() {
  static const FftColumnKernels kernels = {"pairs", FftColumnsWith<PairLanes, false>,
                                           FftColumnsWith<PairLanes, true>, Transpose};
  return kernels;
}

const FftColumnKernels& FftColumnsAt(KernelLevel level) {
  // AVX-512 VNNI adds nothing to doubles: its level takes the AVX-512 columns. Under portable
  // (and SSE2) the pairs run, which are SSE2 on x86 builds: the plain pair of doubles is built
  // only where the build knows no vector unit, and every form gives the same bits.
  switch (level) {
#if defined(IMGSEEK_SIMD_X86)
    case KernelLevel::kAvx512Vnni:
    case KernelLevel::kAvx512: return Avx512FftColumns();
    case KernelLevel::kAvx2: return Avx2FftColumns();
#endif
    default: return PairFftColumns();
  }
}

const FftColumnKernels& ActiveFftColumns() {
  static const FftColumnKernels& active = FftColumnsAt(ActiveKernelLevel());
  return active;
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

void FftForward2d(double* re, double* im, std::ptrdiff_t stride, std::int32_t nx, std::int32_t ny,
                  const FftTwiddles& alongRows, const FftTwiddles& alongColumns, double* outRe,
                  double* outIm, std::ptrdiff_t outStride) {
  FftColumnsForward(re, im, stride, nx, alongRows);
  alongRows.columns->transpose(re, stride, ny, nx, outRe, outStride);
  alongRows.columns->transpose(im, stride, ny, nx, outIm, outStride);
  FftColumnsForward(outRe, outIm, outStride, ny, alongColumns);
}

}  // namespace imgseek
