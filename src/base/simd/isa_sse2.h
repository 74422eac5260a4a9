// SSE2 traits: four 32-bit lanes, eight 16-bit ones and two doubles, for the kernel bodies written
// over traits (match/kernels/match_kernels_impl.h, decode/reduce_row4_impl.h,
// edges/edge_rows_impl.h). Included by the SSE2 units, one a layer.
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace imgseek {
namespace {

struct Sse2 {
  using Vec = __m128i;
  static constexpr int kLanes = 4;
  static constexpr int kBytes = 16;
  static Vec Zero() { return _mm_setzero_si128(); }
  static Vec Set1(std::int32_t v) { return _mm_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  using Bytes = __m128i;
  static Bytes LoadBytes(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  // The low and high 8 bytes, zero-extended to 16 bits.
  static Vec WidenLow(Bytes v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static Vec WidenHigh(Bytes v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  // Lanes of (low, high) 16-bit pairs, both halves at most 255: a pair sum of at most 130,050.
  static Vec MultiplyAdd(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  static void Store(std::int32_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
  // The multiply-add folds a load into its operand; an empty asm with a register operand keeps
  // one load for the two rows that share it.
  static void Pin(Vec& v) { __asm__("" : "+x"(v)); }

  using Acc = Vec;
  static Acc AccZero() { return Zero(); }
  static Acc MulAcc(Acc acc, Vec pairs, Vec taps) { return Add(acc, MultiplyAdd(pairs, taps)); }
  static void StoreAcc(std::int32_t* p, Acc acc) { Store(p, acc); }

  // Widened to 16 bits alike, so each product pairs bytes of the same column; each is at most
  // 65,025 and each pair sum at most 130,050: the signed multiply-add is exact.
  static Vec AddByteProducts(Vec acc, Bytes s, Bytes t) {
    const Vec lo = MultiplyAdd(WidenLow(s), WidenLow(t));
    const Vec hi = MultiplyAdd(WidenHigh(s), WidenHigh(t));
    return Add(acc, Add(lo, hi));
  }
  static std::int64_t SumLanes(Vec v) {
    alignas(16) std::int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), v);
    return static_cast<std::int64_t>(lanes[0]) + lanes[1] + lanes[2] + lanes[3];
  }

  using VecD = __m128d;
  static constexpr int kDoubleLanes = 2;
  static VecD LoadD(const double* p) { return _mm_loadu_pd(p); }
  static void StoreD(double* p, VecD v) { _mm_storeu_pd(p, v); }
  static VecD Set1D(double v) { return _mm_set1_pd(v); }
  static VecD AddD(VecD a, VecD b) { return _mm_add_pd(a, b); }
  static VecD Sub(VecD a, VecD b) { return _mm_sub_pd(a, b); }
  static VecD Mul(VecD a, VecD b) { return _mm_mul_pd(a, b); }
  static VecD Div(VecD a, VecD b) { return _mm_div_pd(a, b); }
  static VecD Sqrt(VecD a) { return _mm_sqrt_pd(a); }
  static VecD Int32ToDouble(const std::int32_t* p) {
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  static VecD Equal(VecD a, VecD b) { return _mm_cmpeq_pd(a, b); }
  static VecD LessOrEqual(VecD a, VecD b) { return _mm_cmple_pd(a, b); }
  // 0 in the lanes of `mask`, else x.
  static VecD ZeroWhere(VecD mask, VecD x) { return _mm_andnot_pd(mask, x); }
  // a in the lanes of `mask`, else b.
  static VecD Select(VecD mask, VecD a, VecD b) {
    return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
  }

  // Whole-vector loads of any bytes, bitwise operations and 32-bit comparisons: the decoder's
  // and the edges' rows (decode/reduce_row4_impl.h, edges/edge_rows_impl.h).
  static Vec LoadFrom(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
  static Vec AndNot(Vec a, Vec b) { return _mm_andnot_si128(a, b); }  // b without a's bits
  template <int n>
  static Vec ShiftRight(Vec v) {
    return _mm_srli_epi32(v, n);
  }                                                                       // logical
  static Vec GreaterThan(Vec a, Vec b) { return _mm_cmpgt_epi32(a, b); }  // all ones where a > b
  static bool AllSet(Vec mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
  // The lanes as floats times `scale`, truncated back to integers.
  static Vec ScaleTruncated(Vec v, float scale) {
    return _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(v), _mm_set1_ps(scale)));
  }
  // Lanes of 0 .. 255 as bytes, those of a then those of b: 2 kLanes bytes.
  static void StoreBytes(std::uint8_t* out, Vec a, Vec b) {
    const Vec words = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(words, words));
  }
  // The 16-bit halves of each lane shifted right (logical).
  template <int n>
  static Vec ShiftRightHalves(Vec v) {
    return _mm_srli_epi16(v, n);
  }
  // The low byte of each lane of a, then of b: 2 kLanes bytes.
  static void StoreLowBytes(std::uint8_t* out, Vec a, Vec b) {
    const Vec byte = _mm_set1_epi32(0xFF);
    StoreBytes(out, _mm_and_si128(a, byte), _mm_and_si128(b, byte));
  }

  // 16-bit lanes, twice as many, for the edges' rows.
  using Vec16 = __m128i;
  static constexpr int kLanes16 = 8;
  static Vec16 Load16(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static void Store16(void* p, Vec16 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  // kLanes16 bytes, zero-extended.
  static Vec16 LoadWidened(const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
  }
  static Vec16 Set16(std::int16_t v) { return _mm_set1_epi16(v); }
  static Vec16 Add16(Vec16 a, Vec16 b) { return _mm_add_epi16(a, b); }
  static Vec16 Sub16(Vec16 a, Vec16 b) { return _mm_sub_epi16(a, b); }
  template <int n>
  static Vec16 ShiftLeft16(Vec16 v) {
    return _mm_slli_epi16(v, n);
  }
  static Vec16 Max16(Vec16 a, Vec16 b) { return _mm_max_epi16(a, b); }
  static Vec16 Abs16(Vec16 v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
  }  // above -32768
  static Vec16 MulLow16(Vec16 a, Vec16 b) { return _mm_mullo_epi16(a, b); }
  static Vec16 MulHighUnsigned16(Vec16 a, Vec16 b) { return _mm_mulhi_epu16(a, b); }
  static Vec16 GreaterThan16(Vec16 a, Vec16 b) { return _mm_cmpgt_epi16(a, b); }
  static Vec16 And16(Vec16 a, Vec16 b) { return _mm_and_si128(a, b); }
  static Vec16 Or16(Vec16 a, Vec16 b) { return _mm_or_si128(a, b); }
  static Vec16 AndNot16(Vec16 a, Vec16 b) { return _mm_andnot_si128(a, b); }
  // 32-bit lanes of the pairs (a[i], b[i]) for the low and the high half of the 16-bit lanes,
  // in their order: MultiplyAdd's operands, and (with a = b) masks widened to 32 bits.
  static Vec PairsLow(Vec16 a, Vec16 b) { return _mm_unpacklo_epi16(a, b); }
  static Vec PairsHigh(Vec16 a, Vec16 b) { return _mm_unpackhi_epi16(a, b); }
};

}  // namespace
}  // namespace imgseek
