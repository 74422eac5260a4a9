// The AVX-512 traits with the search's own short windows: the whole of LaneWindowRow
// (lane_window_rows.h) in registers for windows of at most 16 columns, which needs the search's
// block size and flat-test bound, so it lives here rather than with the generic traits in
// base/simd. Included by the AVX-512 table's unit only.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "base/simd/isa_avx512.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/lane_window_rows.h"

namespace imgseek {
namespace {

struct Avx512Windows : Avx512 {
  // The whole of LaneWindowRow (lane_window_rows.h) for windows of at most 16 columns and
  // kFlatTest32BitPixels pixels, in registers: the running totals T of each vector of 16
  // columns (T[c] = sums[0] + ... + sums[c - 1], the vector's exclusive sums plus the total
  // before it), each window's sum as T[x + w] - T[x] from this vector and the next, and the
  // flat test n Ssq - S S on the sums. False, doing nothing, for other windows.
  static bool ShortWindowRow(const std::uint32_t* a, const std::uint32_t* b, std::int32_t w,
                             std::int32_t count, std::int32_t n, std::int32_t* sums,
                             std::int32_t* squareSums, std::uint8_t* active) {
    if (w > 16 || n > kFlatTest32BitPixels) return false;
    const std::int32_t columns = count + w - 1;
    switch (w) {
      case 2: return DoublingWindowRow<1>(a, b, count, columns, n, sums, squareSums, active);
      case 4: return DoublingWindowRow<2>(a, b, count, columns, n, sums, squareSums, active);
      case 8: return DoublingWindowRow<3>(a, b, count, columns, n, sums, squareSums, active);
      case 16: return DoublingWindowRow<4>(a, b, count, columns, n, sums, squareSums, active);
      default: break;
    }
    const __m512i iota = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    const __m512i ahead = _mm512_add_epi32(iota, _mm512_set1_epi32(w));  // lanes w .. w + 15 of two
    const __m512i pixels = _mm512_set1_epi32(n);
    // Columns c .. c + 15, zeros past the last.
    auto load = [columns](const std::uint32_t* p, std::int32_t c) {
      return _mm512_maskz_loadu_epi32(LanesBelow(columns - c), p + c);
    };
    // The exclusive totals: the inclusive ones less the lane itself.
    auto totalsOf = [](__m512i x, __m512i& carry) {
      return _mm512_sub_epi32(InclusiveTotals(x, carry), x);
    };
    __m512i carryA = _mm512_setzero_si512(), carryB = carryA;
    __m512i totalsA = totalsOf(load(a, 0), carryA), totalsB = totalsOf(load(b, 0), carryB);
    for (std::int32_t x = 0; x < count; x += 16) {
      const __m512i nextA = totalsOf(load(a, x + 16), carryA),
                    nextB = totalsOf(load(b, x + 16), carryB);
      const __m512i s = _mm512_sub_epi32(_mm512_permutex2var_epi32(totalsA, ahead, nextA), totalsA);
      const __m512i q = _mm512_sub_epi32(_mm512_permutex2var_epi32(totalsB, ahead, nextB), totalsB);
      StoreWindows(s, q, x, count, pixels, sums, squareSums, active);
      totalsA = nextA, totalsB = nextB;
    }
    return true;
  }

  // ShortWindowRow for windows of 2^L columns, without running totals: L doublings, each adding
  // to the sums of windows half as wide those that start half a window further (the vector and
  // the next, moved by that many lanes). Vector k of the columns enters level 0 as vector k - l
  // leaves level l, so the row's sums leave vector k - L; vectors before the first are zeros,
  // and only what they make (sums before the row's start) is dropped.
  template <int L>
  static bool DoublingWindowRow(const std::uint32_t* a, const std::uint32_t* b, std::int32_t count,
                                std::int32_t columns, std::int32_t n, std::int32_t* sums,
                                std::int32_t* squareSums, std::uint8_t* active) {
    const __m512i pixels = _mm512_set1_epi32(n);
    __m512i prevA[L], prevB[L];
    for (int l = 0; l < L; ++l) prevA[l] = prevB[l] = _mm512_setzero_si512();
    for (std::int32_t k = 0; 16 * (k - L) < count; ++k) {
      const std::int32_t c = 16 * k;
      __m512i nextA = _mm512_maskz_loadu_epi32(LanesBelow(columns - c), a + c);
      __m512i nextB = _mm512_maskz_loadu_epi32(LanesBelow(columns - c), b + c);
      Doublings<0, L>(prevA, prevB, nextA, nextB);
      if (c >= 16 * L)
        StoreWindows(nextA, nextB, c - 16 * L, count, pixels, sums, squareSums, active);
    }
    return true;
  }

  // The window sums s and sums of squares q of placements x .. x + 15 (those below count), and
  // their block's flag where one is not flat (n x Ssq != S x S, exact modulo 2^32 here).
  static void StoreWindows(__m512i s, __m512i q, std::int32_t x, std::int32_t count, __m512i pixels,
                           std::int32_t* sums, std::int32_t* squareSums, std::uint8_t* active) {
    const __mmask16 placements = LanesBelow(count - x);
    _mm512_mask_storeu_epi32(sums + x, placements, s);
    _mm512_mask_storeu_epi32(squareSums + x, placements, q);
    if (active == nullptr) return;
    const __m512i spread =
        _mm512_sub_epi32(_mm512_mullo_epi32(pixels, q), _mm512_mullo_epi32(s, s));
    if (_mm512_mask_test_epi32_mask(placements, spread, spread) != 0) active[x / kBlockOutputs] = 1;
  }

  // Levels l .. L - 1 of the doublings: `next` enters level l (the vector after prev[l]) and
  // leaves as the sums of the vector before it, 2^(l + 1) columns wide, for the level above.
  template <int l, int L>
  static void Doublings(__m512i* prevA, __m512i* prevB, __m512i& nextA, __m512i& nextB) {
    if constexpr (l < L) {
      const __m512i a =
          _mm512_add_epi32(prevA[l], _mm512_maskz_alignr_epi32(kAll, nextA, prevA[l], 1 << l));
      const __m512i b =
          _mm512_add_epi32(prevB[l], _mm512_maskz_alignr_epi32(kAll, nextB, prevB[l], 1 << l));
      prevA[l] = nextA, prevB[l] = nextB;
      nextA = a, nextB = b;
      Doublings<l + 1, L>(prevA, prevB, nextA, nextB);
    }
  }
};

}  // namespace
}  // namespace imgseek
