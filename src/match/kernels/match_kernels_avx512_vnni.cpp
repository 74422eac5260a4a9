// The AVX-512 table with the byte dot products of AVX-512 VNNI: the scan's kernel multiplies
// four source pixels by four template pixels in each 32-bit lane with one instruction, twice
// the pixels of a 16-bit multiply-add and without its separate addition. Only this unit is
// built for VNNI, and it is reached only where HasAvx512Vnni() holds.
#include <immintrin.h>

#include "base/simd/isa_avx512.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"

namespace imgseek {
namespace {

// The instruction multiplies unsigned bytes by signed ones: the source pixels as they are, the
// template's less 128 (-128 .. 127). So the dots it sums are D' = D - 128 S, exact in 32 bits
// (|D'| <= 32,640 N), and each sum starts from 128 S, the window's sum shifted, to give D.
struct Avx512ByteForm {
  static constexpr int kColumns = 4;
  static __m512i Start(const std::int32_t* sums, std::ptrdiff_t at) {
    return _mm512_maskz_slli_epi32(Avx512::kAll, _mm512_loadu_si512(sums + at), 7);
  }
  static __m512i MulAcc(__m512i acc, __m512i q, __m512i tap) {
    return _mm512_dpbusd_epi32(acc, q, tap);
  }
};

void QuadRowAvx512Vnni(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                       std::int32_t* quads) {
  const __mmask16 all = Avx512::kAll;
  auto widened = [&](std::int32_t c) {
    return _mm512_maskz_cvtepu8_epi32(all,
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c)));
  };
  std::int32_t c = 0;
  // A step reads row[c .. c + 18], so it runs while c + 19 <= available.
  for (; c + 19 <= available && c + 16 <= count; c += 16) {
    const __m512i low =
        _mm512_or_si512(widened(c), _mm512_maskz_slli_epi32(all, widened(c + 1), 8));
    const __m512i high = _mm512_or_si512(_mm512_maskz_slli_epi32(all, widened(c + 2), 16),
                                         _mm512_maskz_slli_epi32(all, widened(c + 3), 24));
    _mm512_storeu_si512(quads + c, _mm512_or_si512(low, high));
  }
  // The row's last bytes one by one; past them (a tile at the image's right edge reads up to
  // a block and a template width beyond it) only zeros, sixteen a store.
  for (; c < count && c < available; ++c) {
    std::uint32_t q = 0;
    for (std::int32_t j = 0; j < 4; ++j)
      if (c + j < available) q |= static_cast<std::uint32_t>(row[c + j]) << (8 * j);
    quads[c] = static_cast<std::int32_t>(q);
  }
  for (; c + 16 <= count; c += 16) _mm512_storeu_si512(quads + c, _mm512_setzero_si512());
  for (; c < count; ++c) quads[c] = 0;
}

void CorrelateBytesAvx512Vnni(const std::int32_t* quads, std::ptrdiff_t quadStride,
                              const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                              const std::uint8_t* active, std::int32_t blocks, std::int32_t rows,
                              const std::int32_t* sums, std::int32_t* dots,
                              std::ptrdiff_t dotStride) {
  CorrelateBlocksIn<Avx512, Avx512ByteForm>(quads, quadStride, taps, tapsPerRow, h, active, blocks,
                                            rows, sums, dots, dotStride);
}

}  // namespace

const MatchKernels& Avx512VnniMatchKernels() {
  static const MatchKernels table = [] {
    MatchKernels t = Avx512MatchKernels();
    t.name = "avx512vnni";
    t.quad = QuadRowAvx512Vnni;
    t.correlateBytes = CorrelateBytesAvx512Vnni;
    return t;
  }();
  return table;
}

}  // namespace imgseek
