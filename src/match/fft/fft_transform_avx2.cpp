// The AVX2 column transforms: four doubles a step, the same operations as the pairs' (the
// only code of the transforms built for AVX2; it runs only where HasAvx2() holds).
#include "base/simd/isa_avx2.h"
#include "match/fft/fft_strips.h"

#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace imgseek {
namespace {

// Four rows of four doubles in registers, written out as four columns.
inline void Transpose4x4Avx2(const double* in, std::ptrdiff_t inStride, double* out,
                             std::ptrdiff_t outStride) {
  const __m256d a = _mm256_loadu_pd(in), b = _mm256_loadu_pd(in + inStride);
  const __m256d c = _mm256_loadu_pd(in + 2 * inStride), d = _mm256_loadu_pd(in + 3 * inStride);
  const __m256d ab02 = _mm256_unpacklo_pd(a, b), ab13 = _mm256_unpackhi_pd(a, b);
  const __m256d cd02 = _mm256_unpacklo_pd(c, d), cd13 = _mm256_unpackhi_pd(c, d);
  _mm256_storeu_pd(out, _mm256_permute2f128_pd(ab02, cd02, 0x20));
  _mm256_storeu_pd(out + outStride, _mm256_permute2f128_pd(ab13, cd13, 0x20));
  _mm256_storeu_pd(out + 2 * outStride, _mm256_permute2f128_pd(ab02, cd02, 0x31));
  _mm256_storeu_pd(out + 3 * outStride, _mm256_permute2f128_pd(ab13, cd13, 0x31));
}

// Transpose's 16 x 16 blocks, each in 4 x 4 pieces; the rows and columns past the last whole
// piece one element at a time.
void TransposeAvx2(const double* in, std::ptrdiff_t inStride, std::int32_t rows,
                   std::int32_t columns, double* out, std::ptrdiff_t outStride) {
  constexpr std::int32_t kBlock = 16;
  for (std::int32_t r0 = 0; r0 < rows; r0 += kBlock) {
    const std::int32_t r1 = std::min(rows, r0 + kBlock), rv = r0 + (r1 - r0) / 4 * 4;
    for (std::int32_t c0 = 0; c0 < columns; c0 += kBlock) {
      const std::int32_t c1 = std::min(columns, c0 + kBlock), cv = c0 + (c1 - c0) / 4 * 4;
      for (std::int32_t r = r0; r < rv; r += 4)
        for (std::int32_t c = c0; c < cv; c += 4)
          Transpose4x4Avx2(in + r * inStride + c, inStride, out + c * outStride + r, outStride);
      for (std::int32_t r = r0; r < rv; ++r)
        for (std::int32_t c = cv; c < c1; ++c) out[c * outStride + r] = in[r * inStride + c];
      for (std::int32_t r = rv; r < r1; ++r)
        for (std::int32_t c = c0; c < c1; ++c) out[c * outStride + r] = in[r * inStride + c];
    }
  }
}

}  // namespace

const FftColumnKernels& Avx2FftColumns() {
  static const FftColumnKernels kernels = {"avx2", FftColumnsWith<Avx2, false>,
                                           FftColumnsWith<Avx2, true>, TransposeAvx2};
  return kernels;
}

}  // namespace imgseek
