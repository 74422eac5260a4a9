// The per-row work of the window sums within the 32-bit lanes, as kernels: plain loops that
// each kernel unit builds for its own instruction set, where a compiler puts them in vectors of
// that width, and the running totals in the traits' own vector code where they have it (a chain
// no compiler splits). Every unit's copy gives the same integers and doubles: the sums are exact
// integers modulo 2^32 (see lane_window_sums.h) and the flatness test an exact difference.
//
// Static, like everything a kernel unit includes, so that no copy built for AVX2 or AVX-512 can
// stand in for a baseline one at link time; and free of the library's inline functions for the
// same reason. The Isa parameter names each unit's copy after its instruction set (the unit's
// traits type), so that the symbols say which code each one is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "match/kernels/column_sums.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

// Moves the 32-bit column sums over rows yi - 1 .. yi + h - 2 below `top` down to rows yi ..
// yi + h - 1, for `span` columns.
using SlideLaneSumsFn = void (*)(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span,
                                 std::int32_t h, std::int32_t yi, std::uint32_t* sums,
                                 std::uint32_t* squares);

// For placements x < count: sums[x] and squareSums[x] = the window sums over columns x .. x +
// w - 1 of the 32-bit column sums (exact: below 2^31). Unless `active` is null, active[x /
// kBlockOutputs] = 1 where a window of n = w x h pixels is not flat (n x Ssq != S x S); `active`
// is not cleared. `totals` and `squareTotals` are scratch of count + w entries; count + w - 1
// columns are read.
using LaneWindowRowFn = void (*)(const std::uint32_t* columnSums,
                                 const std::uint32_t* columnSquares, std::uint32_t* totals,
                                 std::uint32_t* squareTotals, std::int32_t w, std::int32_t count,
                                 std::int32_t n, std::int32_t* sums, std::int32_t* squareSums,
                                 std::uint8_t* active);

// n x Ssq - S x S is n^2 times the window's variance, at most 65,025 floor(n^2 / 4) (half the
// pixels 0, half 255): below 2^32 up to n = 514, where the difference taken modulo 2^32 is the
// exact one.
constexpr std::int32_t kFlatTest32BitPixels = 514;

template <class Isa>
static inline void SlideLaneSums(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span,
                                 std::int32_t h, std::int32_t yi, std::uint32_t* sums,
                                 std::uint32_t* squares) {
  SlideColumnSums(top, stride, span, h, yi, sums, squares);
}

// Whether the traits bring their own RunningTotals: the totals of the whole vectors of columns,
// the number of columns done returned; the plain chain does the rest (or all).
template <class Isa, class = void>
struct HasRunningTotals : std::false_type {};
template <class Isa>
struct HasRunningTotals<Isa, std::void_t<decltype(&Isa::RunningTotals)>> : std::true_type {};

// Whether the traits bring their own ShortWindowRow: the whole row in registers for the
// windows it takes (true when it took them), for others the plain passes below.
template <class Isa, class = void>
struct HasShortWindowRow : std::false_type {};
template <class Isa>
struct HasShortWindowRow<Isa, std::void_t<decltype(&Isa::ShortWindowRow)>> : std::true_type {};

// LaneWindowRowFn: differences of running column totals, two subtractions a placement after
// one pass for the totals. (Adding each window's w columns in vectors instead measured slower
// for every width but 8 x 8 with AVX-512.)
template <class Isa>
static inline void LaneWindowRow(const std::uint32_t* columnSums,
                                 const std::uint32_t* columnSquares, std::uint32_t* totals,
                                 std::uint32_t* squareTotals, std::int32_t w, std::int32_t count,
                                 std::int32_t n, std::int32_t* sums, std::int32_t* squareSums,
                                 std::uint8_t* active) {
  if constexpr (HasShortWindowRow<Isa>::value)
    if (Isa::ShortWindowRow(columnSums, columnSquares, w, count, n, sums, squareSums, active))
      return;
  const std::int32_t columns = count + w - 1;
  totals[0] = squareTotals[0] = 0;
  std::int32_t c = 0;
  if constexpr (HasRunningTotals<Isa>::value)
    c = Isa::RunningTotals(columnSums, columnSquares, totals, squareTotals, columns);
  std::uint32_t s = totals[c], q = squareTotals[c];
  for (; c < columns; ++c) {
    s += columnSums[c];
    q += columnSquares[c];
    totals[c + 1] = s;
    squareTotals[c + 1] = q;
  }
  // A block a pass: each is a loop a compiler puts in vectors. n x Ssq - S x S is an exact
  // integer, never negative (Cauchy-Schwarz), so zero exactly when the window is flat: the
  // differences OR to zero exactly when all are.
  const std::uint32_t n32 = static_cast<std::uint32_t>(n);
  const double nd = n;
  for (std::int32_t first = 0; first < count; first += kBlockOutputs) {
    const std::int32_t m = count - first < kBlockOutputs ? count - first : kBlockOutputs;
    std::int32_t* S = sums + first;
    std::int32_t* Q = squareSums + first;
    std::uint32_t notFlat = 0;
    for (std::int32_t i = 0; i < m; ++i) {
      const std::uint32_t ws = totals[first + i + w] - totals[first + i];
      const std::uint32_t wq = squareTotals[first + i + w] - squareTotals[first + i];
      S[i] = static_cast<std::int32_t>(ws);
      Q[i] = static_cast<std::int32_t>(wq);
      notFlat |= n32 * wq - ws * ws;
    }
    if (active == nullptr) continue;
    if (n > kFlatTest32BitPixels) {
      // Beyond 32 bits: the same difference in doubles, exact below 2^53.
      std::uint64_t bits64 = 0;
      for (std::int32_t i = 0; i < m; ++i) {
        const double sd = S[i], d = nd * Q[i] - sd * sd;
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        bits64 |= bits;
      }
      notFlat = bits64 != 0;
    }
    if (notFlat != 0) active[first / kBlockOutputs] = 1;
  }
}

}  // namespace imgseek
