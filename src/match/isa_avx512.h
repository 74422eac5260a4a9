// AVX-512 traits of the across-placements kernel (see match_kernels_impl.h), sixteen 32-bit
// lanes a vector, and of the column transforms (fft_strips.h), eight doubles. Included by the
// AVX-512 units only, which take every other kernel from the AVX2 tables.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace imgseek {
namespace {

struct Avx512 {
  using Vec = __m512i;
  static constexpr int kLanes = 16;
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

  // The running totals of two rows of 32-bit sums (lane_window_rows.h): given totals[0] = 0,
  // totals[c + 1] = sums[0] + ... + sums[c] modulo 2^32 for the whole vectors of the count
  // columns; returns the columns done. Sixteen lanes a step:
  // four additions of the vector moved up by 1, 2, 4 and 8 lanes give each lane the sum of the
  // lanes up to it, and the total before the vector is added to all.
  static std::int32_t RunningTotals(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* totalsA,
                                    std::uint32_t* totalsB, std::int32_t count) {
    const __m512i last = _mm512_set1_epi32(15);
    __m512i carryA = _mm512_setzero_si512(), carryB = carryA;
    std::int32_t c = 0;
    for (; c + 16 <= count; c += 16) {
      __m512i x = _mm512_loadu_si512(a + c), y = _mm512_loadu_si512(b + c);
      x = _mm512_add_epi32(x, MovedUp<1>(x)), y = _mm512_add_epi32(y, MovedUp<1>(y));
      x = _mm512_add_epi32(x, MovedUp<2>(x)), y = _mm512_add_epi32(y, MovedUp<2>(y));
      x = _mm512_add_epi32(x, MovedUp<4>(x)), y = _mm512_add_epi32(y, MovedUp<4>(y));
      x = _mm512_add_epi32(x, MovedUp<8>(x)), y = _mm512_add_epi32(y, MovedUp<8>(y));
      x = _mm512_add_epi32(x, carryA), y = _mm512_add_epi32(y, carryB);
      _mm512_storeu_si512(totalsA + c + 1, x);
      _mm512_storeu_si512(totalsB + c + 1, y);
      carryA = _mm512_maskz_permutexvar_epi32(kAll, last, x);  // lane 15 everywhere
      carryB = _mm512_maskz_permutexvar_epi32(kAll, last, y);
    }
    return c;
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
