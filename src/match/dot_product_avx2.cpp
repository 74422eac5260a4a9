// The only unit built for AVX2.
#include <immintrin.h>

#include "match/dot_product.h"

namespace imgseek {
namespace {

std::int64_t SumLanes(__m256i v) {
  alignas(32) std::int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
  std::int64_t sum = 0;
  for (std::int32_t lane : lanes) sum += lane;
  return sum;
}

}  // namespace

std::int64_t DotProductAvx2(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                            std::int32_t w, std::int32_t h, std::int32_t sourceStride,
                            std::int32_t x) {
  const __m256i zero = _mm256_setzero_si256();
  std::int64_t total = 0;
  const std::uint8_t* p = sourceRow + x;
  const std::uint8_t* t = templatePixels;
  for (std::int32_t r = 0; r < h; ++r, p += sourceStride, t += w) {
    std::int32_t j = 0;
    while (j < w - 31) {
      __m256i acc = zero;
      for (std::int32_t step = 0; step < kStepsPerLaneFlush && j < w - 31; ++step, j += 32) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
        const __m256i k = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + j));
        // Interleaving with zero widens the low and high 8 bytes of each 128-bit half; source
        // and template are widened alike, so each product pairs bytes of the same column.
        const __m256i lo =
            _mm256_madd_epi16(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(k, zero));
        const __m256i hi =
            _mm256_madd_epi16(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(k, zero));
        acc = _mm256_add_epi32(acc, _mm256_add_epi32(lo, hi));
      }
      total += SumLanes(acc);
    }
    for (; j < w; ++j) total += static_cast<std::int32_t>(p[j]) * t[j];
  }
  return total;
}

}  // namespace imgseek
