// AVX-512 traits, sixteen 32-bit lanes a vector and eight doubles: of the search's
// across-placements kernel (match/kernels/match_kernels_impl.h; its short windows add
// match/kernels/short_windows_avx512.h), of the column transforms (match/fft/fft_strips.h) and
// of the decoder's rows (decode/reduce_row4_impl.h). Included by the AVX-512 units only, which
// take every other kernel from the AVX2 tables (the edge rows among them).
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace imgseek {
namespace {

struct Avx512 {
  using Vec = __m512i;
  static constexpr int kLanes = 16;
#if defined(__x86_64__) || defined(_M_X64)
  static constexpr int kWideSpanVectors = 4;  // two blocks a step (match_kernels_impl.h)
#else
  static constexpr int kWideSpanVectors = 2;  // 32-bit x86 has 8 vector registers: one block
#endif
  static Vec Set1(std::int32_t v) { return _mm512_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) { return _mm512_loadu_si512(p); }
  // Lanes of (low, high) 16-bit pairs, both halves at most 255: a pair sum of at most 130,050.
  static Vec MultiplyAdd(Vec a, Vec b) { return _mm512_madd_epi16(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm512_add_epi32(a, b); }
  // An empty asm with a register operand keeps one load for the two rows that share it.
  static void Pin(Vec& v) { __asm__("" : "+v"(v)); }

  using Acc = Vec;
  static Acc AccZero() { return _mm512_setzero_si512(); }
  static Acc MulAcc(Acc acc, Vec pairs, Vec taps) { return Add(acc, MultiplyAdd(pairs, taps)); }
  static void StoreAcc(std::int32_t* p, Acc acc) { _mm512_storeu_si512(p, acc); }

  using VecD = __m512d;
  static constexpr int kDoubleLanes = 8;
  static VecD LoadD(const double* p) { return _mm512_loadu_pd(p); }
  static void StoreD(double* p, VecD v) { _mm512_storeu_pd(p, v); }
  static VecD Set1D(double v) { return _mm512_set1_pd(v); }
  static VecD AddD(VecD a, VecD b) { return _mm512_add_pd(a, b); }
  static VecD Sub(VecD a, VecD b) { return _mm512_sub_pd(a, b); }
  static VecD Mul(VecD a, VecD b) { return _mm512_mul_pd(a, b); }

  // Whole-vector loads of any bytes and the bitwise steps of the decoder's rows
  // (decode/reduce_row4_impl.h).
  static Vec LoadFrom(const void* p) { return _mm512_loadu_si512(p); }
  static Vec And(Vec a, Vec b) { return _mm512_and_si512(a, b); }
  template <int n>
  static Vec ShiftRight(Vec v) {
    return _mm512_maskz_srli_epi32(kAll, v, n);
  }  // logical
  // The low byte of each lane of a, then of b: 2 kLanes bytes (and so lanes of 0 .. 255).
  static void StoreLowBytes(std::uint8_t* out, Vec a, Vec b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm512_maskz_cvtepi32_epi8(kAll, a));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm512_maskz_cvtepi32_epi8(kAll, b));
  }
  static void StoreBytes(std::uint8_t* out, Vec a, Vec b) { StoreLowBytes(out, a, b); }
  // The 16-bit halves of each lane shifted right (logical).
  template <int n>
  static Vec ShiftRightHalves(Vec v) {
    return _mm512_maskz_srli_epi16(kAll32, v, n);
  }
  static constexpr __mmask32 kAll32 = 0xFFFFFFFFu;

  // The running totals of two rows of 32-bit sums (lane_window_rows.h): given totals[0] = 0,
  // totals[c + 1] = sums[0] + ... + sums[c] modulo 2^32 for the whole vectors of the count
  // columns; returns the columns done. Sixteen lanes a step:
  // four additions of the vector moved up by 1, 2, 4 and 8 lanes give each lane the sum of the
  // lanes up to it, and the total before the vector is added to all.
  static std::int32_t RunningTotals(const std::uint32_t* a, const std::uint32_t* b,
                                    std::uint32_t* totalsA, std::uint32_t* totalsB,
                                    std::int32_t count) {
    __m512i carryA = _mm512_setzero_si512(), carryB = carryA;
    std::int32_t c = 0;
    for (; c + 16 <= count; c += 16) {
      _mm512_storeu_si512(totalsA + c + 1, InclusiveTotals(_mm512_loadu_si512(a + c), carryA));
      _mm512_storeu_si512(totalsB + c + 1, InclusiveTotals(_mm512_loadu_si512(b + c), carryB));
    }
    return c;
  }

  // Each lane's sum of the lanes up to it plus `carry` (the total before the vector, in every
  // lane), which becomes the total up to the vector's end.
  static __m512i InclusiveTotals(__m512i x, __m512i& carry) {
    x = _mm512_add_epi32(x, MovedUp<1>(x));
    x = _mm512_add_epi32(x, MovedUp<2>(x));
    x = _mm512_add_epi32(x, MovedUp<4>(x));
    x = _mm512_add_epi32(x, MovedUp<8>(x));
    x = _mm512_add_epi32(x, carry);
    carry = _mm512_maskz_permutexvar_epi32(kAll, _mm512_set1_epi32(15), x);  // lane 15 everywhere
    return x;
  }

  // The lanes below `count` (all 16 from 16 on, none from 0 down).
  static __mmask16 LanesBelow(std::int32_t count) {
    return count >= 16 ? kAll : count <= 0 ? 0 : static_cast<__mmask16>((1u << count) - 1);
  }

  // v's lanes moved up by `lanes`, zeros below. (The zero-masked forms: the plain ones' undefined
  // source makes GCC 12 warn.)
  static constexpr __mmask16 kAll = 0xFFFF;
  template <int lanes>
  static __m512i MovedUp(__m512i v) {
    return _mm512_maskz_alignr_epi32(kAll, v, _mm512_setzero_si512(), 16 - lanes);
  }
};

}  // namespace
}  // namespace imgseek
