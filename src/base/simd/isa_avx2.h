// AVX2 traits: eight 32-bit lanes, sixteen 16-bit ones and four doubles, for the kernel bodies
// written over traits (match/kernels/match_kernels_impl.h, match/fft/fft_strips.h,
// decode/reduce_row4_impl.h, edges/edge_rows_impl.h). Included only by units built for AVX2; the
// anonymous namespace keeps each unit's copy its own.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace imgseek {
namespace {

struct Avx2 {
  using Vec = __m256i;
  static constexpr int kLanes = 8;
  static constexpr int kBytes = 32;
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Set1(std::int32_t v) { return _mm256_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  using Bytes = __m256i;
  static Bytes LoadBytes(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // The low and high 8 bytes of each 128-bit half, zero-extended to 16 bits. Source and
  // template are widened alike, so the columns still meet their own.
  static Vec WidenLow(Bytes v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static Vec WidenHigh(Bytes v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  // Lanes of (low, high) 16-bit pairs, both halves at most 255: a pair sum of at most 130,050.
  static Vec MultiplyAdd(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  static void Store(std::int32_t* p, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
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
    alignas(32) std::int32_t lanes[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), v);
    std::int64_t sum = 0;
    for (std::int32_t lane : lanes) sum += lane;
    return sum;
  }

  using VecD = __m256d;
  static constexpr int kDoubleLanes = 4;
  static VecD LoadD(const double* p) { return _mm256_loadu_pd(p); }
  static void StoreD(double* p, VecD v) { _mm256_storeu_pd(p, v); }
  static VecD Set1D(double v) { return _mm256_set1_pd(v); }
  static VecD AddD(VecD a, VecD b) { return _mm256_add_pd(a, b); }
  static VecD Sub(VecD a, VecD b) { return _mm256_sub_pd(a, b); }
  static VecD Mul(VecD a, VecD b) { return _mm256_mul_pd(a, b); }
  static VecD Div(VecD a, VecD b) { return _mm256_div_pd(a, b); }
  static VecD Sqrt(VecD a) { return _mm256_sqrt_pd(a); }
  static VecD Int32ToDouble(const std::int32_t* p) {
    return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static VecD Equal(VecD a, VecD b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
  static VecD LessOrEqual(VecD a, VecD b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  static VecD ZeroWhere(VecD mask, VecD x) { return _mm256_andnot_pd(mask, x); }
  static VecD Select(VecD mask, VecD a, VecD b) { return _mm256_blendv_pd(b, a, mask); }

  // Whole-vector loads of any bytes, bitwise operations and 32-bit comparisons: the decoder's
  // and the edges' rows (decode/reduce_row4_impl.h, edges/edge_rows_impl.h).
  static Vec LoadFrom(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
  static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
  static Vec AndNot(Vec a, Vec b) { return _mm256_andnot_si256(a, b); }  // b without a's bits
  template <int n>
  static Vec ShiftRight(Vec v) {
    return _mm256_srli_epi32(v, n);
  }                                                                          // logical
  static Vec GreaterThan(Vec a, Vec b) { return _mm256_cmpgt_epi32(a, b); }  // all ones where a > b
  static bool AllSet(Vec mask) { return _mm256_movemask_epi8(mask) == -1; }
  // The lanes as floats times `scale`, truncated back to integers.
  static Vec ScaleTruncated(Vec v, float scale) {
    return _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_set1_ps(scale)));
  }
  // Lanes of 0 .. 255 as bytes, those of a then those of b: 2 kLanes bytes. The packs work
  // within each 128-bit half, so the 64-bit quarters are put back in order between them.
  static void StoreBytes(std::uint8_t* out, Vec a, Vec b) {
    const Vec words = _mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8);  // a0-7, b0-7
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(out),
        _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1)));
  }
  // The low byte of each lane of a, then of b: 2 kLanes bytes.
  static void StoreLowBytes(std::uint8_t* out, Vec a, Vec b) {
    const Vec byte = _mm256_set1_epi32(0xFF);
    StoreBytes(out, _mm256_and_si256(a, byte), _mm256_and_si256(b, byte));
  }
  // The 16-bit halves of each lane shifted right (logical).
  template <int n>
  static Vec ShiftRightHalves(Vec v) {
    return _mm256_srli_epi16(v, n);
  }

  // 16-bit lanes, twice as many, for the edges' rows.
  using Vec16 = __m256i;
  static constexpr int kLanes16 = 16;
  static Vec16 Load16(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store16(void* p, Vec16 v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  // kLanes16 bytes, zero-extended.
  static Vec16 LoadWidened(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }
  static Vec16 Set16(std::int16_t v) { return _mm256_set1_epi16(v); }
  static Vec16 Add16(Vec16 a, Vec16 b) { return _mm256_add_epi16(a, b); }
  static Vec16 Sub16(Vec16 a, Vec16 b) { return _mm256_sub_epi16(a, b); }
  template <int n>
  static Vec16 ShiftLeft16(Vec16 v) {
    return _mm256_slli_epi16(v, n);
  }
  static Vec16 Max16(Vec16 a, Vec16 b) { return _mm256_max_epi16(a, b); }
  static Vec16 Abs16(Vec16 v) { return _mm256_abs_epi16(v); }
  static Vec16 MulLow16(Vec16 a, Vec16 b) { return _mm256_mullo_epi16(a, b); }
  static Vec16 MulHighUnsigned16(Vec16 a, Vec16 b) { return _mm256_mulhi_epu16(a, b); }
  static Vec16 GreaterThan16(Vec16 a, Vec16 b) { return _mm256_cmpgt_epi16(a, b); }
  static Vec16 And16(Vec16 a, Vec16 b) { return _mm256_and_si256(a, b); }
  static Vec16 Or16(Vec16 a, Vec16 b) { return _mm256_or_si256(a, b); }
  static Vec16 AndNot16(Vec16 a, Vec16 b) { return _mm256_andnot_si256(a, b); }
  // 32-bit lanes of the pairs (a[i], b[i]) for the low and the high half of the 16-bit lanes,
  // in their order: the unpacks pair within each 128-bit half, and the halves are then swapped
  // into place.
  static Vec PairsLow(Vec16 a, Vec16 b) {
    return _mm256_permute2x128_si256(_mm256_unpacklo_epi16(a, b), _mm256_unpackhi_epi16(a, b),
                                     0x20);
  }
  static Vec PairsHigh(Vec16 a, Vec16 b) {
    return _mm256_permute2x128_si256(_mm256_unpacklo_epi16(a, b), _mm256_unpackhi_epi16(a, b),
                                     0x31);
  }

  // The running totals of two rows of 32-bit sums (lane_window_rows.h): given totals[0] = 0,
  // totals[c + 1] = sums[0] + ... + sums[c] modulo 2^32 for the whole vectors of the count
  // columns; returns the columns done. Eight lanes a step: two
  // shifted additions sum each half of the vector up to each lane, the low half's total goes
  // into the high half, and the total before the vector into all.
  static std::int32_t RunningTotals(const std::uint32_t* a, const std::uint32_t* b,
                                    std::uint32_t* totalsA, std::uint32_t* totalsB,
                                    std::int32_t count) {
    const __m256i lowLast = _mm256_set1_epi32(3), last = _mm256_set1_epi32(7);
    __m256i carryA = _mm256_setzero_si256(), carryB = carryA;
    std::int32_t c = 0;
    for (; c + 8 <= count; c += 8) {
      __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + c));
      __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + c));
      x = _mm256_add_epi32(x, _mm256_slli_si256(x, 4)),
      y = _mm256_add_epi32(y, _mm256_slli_si256(y, 4));
      x = _mm256_add_epi32(x, _mm256_slli_si256(x, 8)),
      y = _mm256_add_epi32(y, _mm256_slli_si256(y, 8));
      x = _mm256_add_epi32(x, HighHalfOf(_mm256_permutevar8x32_epi32(x, lowLast)));
      y = _mm256_add_epi32(y, HighHalfOf(_mm256_permutevar8x32_epi32(y, lowLast)));
      x = _mm256_add_epi32(x, carryA), y = _mm256_add_epi32(y, carryB);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(totalsA + c + 1), x);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(totalsB + c + 1), y);
      carryA = _mm256_permutevar8x32_epi32(x, last);  // lane 7 everywhere
      carryB = _mm256_permutevar8x32_epi32(y, last);
    }
    return c;
  }
  // v's high half, zeros in the low one.
  static __m256i HighHalfOf(__m256i v) {
    return _mm256_blend_epi32(_mm256_setzero_si256(), v, 0xF0);
  }
};

}  // namespace
}  // namespace imgseek
