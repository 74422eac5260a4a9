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
};

}  // namespace
}  // namespace imgseek
