/*
 * Multiplies a template with one source window, 16 columns a step, and returns the exact sum.
 * Within a row, products gather in 32-bit lanes that SumLanes flushes into a 64-bit total, and a
 * scalar loop adds the last w mod 16 columns. The source pointer advances by its stride, the
 * template pointer by w, so template rows must lie without gaps.
 */
#include <emmintrin.h>

#include "match/dot_product.h"

namespace imgseek {
namespace {

std::int64_t SumLanes(__m128i v) {
  alignas(16) std::int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
  // Widening the first lane makes every addition 64-bit; two nearly full lanes would already
  // overflow 32 bits.
  return static_cast<std::int64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
}

}  // namespace

std::int64_t DotProductSse2(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                            std::int32_t w, std::int32_t h, std::int32_t sourceStride,
                            std::int32_t x) {
  const __m128i zero = _mm_setzero_si128();
  std::int64_t total = 0;
  const std::uint8_t* p = sourceRow + x;
  const std::uint8_t* t = templatePixels;
  for (std::int32_t r = 0; r < h; ++r, p += sourceStride, t += w) {
    std::int32_t j = 0;
    // For w = 37 the steps start at 0 and 16, leaving columns 32 to 36 to the scalar loop. A
    // second pass of this loop happens only in rows of more than 131,072 columns.
    while (j < w - 15) {
      __m128i acc = zero;
      for (std::int32_t step = 0; step < kStepsPerLaneFlush && j < w - 15; ++step, j += 16) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + j));
        // Zero-extend to 16 bits; each product is at most 65,025 and each pair sum at most
        // 130,050, so the signed multiply-add cannot overflow.
        const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(k, zero));
        const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(k, zero));
        acc = _mm_add_epi32(acc, _mm_add_epi32(lo, hi));
      }
      total += SumLanes(acc);
    }
    for (; j < w; ++j) total += static_cast<std::int32_t>(p[j]) * t[j];
  }
  return total;
}

}  // namespace imgseek
