// Source rows as 16-bit pairs for the across-placements kernels; SSE2, the baseline, serves
// both x86 tables.
#include <emmintrin.h>

#include "match/kernels/correlation_rows.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

void PairRowSse2(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                 std::int32_t* pairs) {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t c = 0;
  // A step reads row[c .. c + 16], so it runs while c + 16 < available.
  for (; c + 16 < available && c + 16 <= count; c += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c + 1));
    const __m128i low0 = _mm_unpacklo_epi8(low, zero), low1 = _mm_unpackhi_epi8(low, zero);
    const __m128i high0 = _mm_unpacklo_epi8(high, zero), high1 = _mm_unpackhi_epi8(high, zero);
    __m128i* out = reinterpret_cast<__m128i*>(pairs + c);
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(low0, high0));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low0, high0));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(low1, high1));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(low1, high1));
  }
  PairRowFrom(row, available, c, count, pairs);
}

}  // namespace imgseek
