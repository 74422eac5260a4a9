// Source rows as 16-bit pairs for the AVX-512 table: sixteen pairs a step, each byte widened
// into its 32-bit lane straight from memory. Built for AVX-512 and reached only where
// HasAvx512() holds.
#include <immintrin.h>

#include "match/kernels/correlation_rows.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

void PairRowAvx512(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                   std::int32_t* pairs) {
  // The zero-masked forms: the plain ones' undefined source makes GCC 12 warn.
  const __mmask16 all = 0xFFFF;
  std::int32_t c = 0;
  // A step reads row[c .. c + 16], so it runs while c + 16 < available.
  for (; c + 16 < available && c + 16 <= count; c += 16) {
    const __m512i low =
        _mm512_maskz_cvtepu8_epi32(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c)));
    const __m512i high = _mm512_maskz_cvtepu8_epi32(
        all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c + 1)));
    _mm512_storeu_si512(pairs + c, _mm512_or_si512(low, _mm512_maskz_slli_epi32(all, high, 16)));
  }
  // The row's last bytes one by one; past them (a tile at the image's right edge reads up to
  // a block and a template width beyond it) only zeros, sixteen a store.
  const std::int32_t last = count < available ? count : available;
  if (c < last) {
    PairRowFrom(row, available, c, last, pairs);
    c = last;
  }
  for (; c + 16 <= count; c += 16) _mm512_storeu_si512(pairs + c, _mm512_setzero_si512());
  for (; c < count; ++c) pairs[c] = 0;
}

}  // namespace imgseek
