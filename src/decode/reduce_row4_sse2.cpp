// Four-byte pixels to grey, 16 a step with SSE2.
#include <emmintrin.h>

#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

// Bytes 0 and 2 of each pixel as 16-bit lanes meet (first, third), bytes 1 and 3 meet
// (second, 0) in one multiply-add each; 77 + 150 + 29 = 256, so each pixel's sum stays below
// 2^16 and the shift by 8 leaves a byte.
void ReduceRow4Sse2(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out) {
  const __m128i evenMask = _mm_set1_epi32(0x00FF00FF);
  const __m128i evenWeights = _mm_set1_epi32(w.first | w.third << 16);
  const __m128i oddWeights = _mm_set1_epi32(w.second);
  auto four = [&](const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i even = _mm_and_si128(v, evenMask), odd = _mm_srli_epi16(v, 8);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(even, evenWeights), _mm_madd_epi16(odd, oddWeights));
    return _mm_srli_epi32(sum, 8);
  };
  std::int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* p = in + 4 * x;
    const __m128i low = _mm_packs_epi32(four(p), four(p + 16));
    const __m128i high = _mm_packs_epi32(four(p + 32), four(p + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
  ReduceRowFrom(in, 4, x, width, w, out);
}

}  // namespace

const ReduceRowKernels& Sse2ReduceRows() {
  static const ReduceRowKernels table = {"sse2", ReduceRow4Sse2};
  return table;
}

}  // namespace imgseek
