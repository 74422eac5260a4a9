// Window sums of one placement row for templates within the 32-bit lanes (w x h at most
// kMaxLanePixels), in loops a compiler can put in vectors.
//
// There a column's sum of squares over h rows is at most 65,025 h and a window's at most
// 65,025 x 33,025 < 2^31, so the columns fit 32 bits and the window sums come as differences of
// running column totals taken modulo 2^32: exact, as the true difference is below 2^31. Each
// placement then costs two subtractions instead of a step of a chain of 64-bit sums.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "match/column_sums.h"
#include "match/correlation_rows.h"

namespace imgseek {

// One thread's column sums of a tile (column_sums.h's, in std::uint32_t) and the running
// totals its window sums come from.
class LaneWindowSums {
 public:
  // Room for tiles of up to `span` source columns. Throws std::bad_alloc.
  void Resize(std::size_t span) {
    sums_.resize(span), squares_.resize(span);
    totals_.resize(span + 1), squareTotals_.resize(span + 1);
  }

  // The column sums of rows 0 .. h - 1 below `top`, and their slide down to rows yi .. yi + h - 1.
  void Start(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span, std::int32_t h) {
    StartColumnSums(top, stride, span, h, sums_.data(), squares_.data());
  }
  void Slide(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span, std::int32_t h, std::int32_t yi) {
    SlideColumnSums(top, stride, span, h, yi, sums_.data(), squares_.data());
  }

  // For placements x < count: sums[x] and squareSums[x] = the window sums over columns x .. x +
  // w - 1, as doubles (exact). Unless `active` is null, active[x / kBlockOutputs] = 1 where a
  // window is not flat, that is where n x Ssq != S x S (both below 2^47: exact in doubles, as is
  // their difference); `active` is not cleared here. count + w - 1 columns must be summed.
  void Row(std::int32_t w, std::int32_t count, double n, double* sums, double* squareSums,
           std::uint8_t* active) {
    const std::uint32_t* columnSums = sums_.data();
    const std::uint32_t* columnSquares = squares_.data();
    std::uint32_t* totals = totals_.data();
    std::uint32_t* squareTotals = squareTotals_.data();
    std::uint32_t s = 0, q = 0;
    totals[0] = squareTotals[0] = 0;
    for (std::int32_t c = 0; c + 1 < count + w; ++c) {
      s += columnSums[c];
      q += columnSquares[c];
      totals[c + 1] = s;
      squareTotals[c + 1] = q;
    }
    // Three plain passes a block rather than one: each is a loop a compiler puts in vectors.
    for (std::int32_t first = 0; first < count; first += kBlockOutputs) {
      const std::int32_t m = std::min(kBlockOutputs, count - first);
      std::int32_t s32[kBlockOutputs], q32[kBlockOutputs];
      for (std::int32_t i = 0; i < m; ++i) {
        s32[i] = static_cast<std::int32_t>(totals[first + i + w] - totals[first + i]);
        q32[i] = static_cast<std::int32_t>(squareTotals[first + i + w] - squareTotals[first + i]);
      }
      double* S = sums + first;
      double* Q = squareSums + first;
      for (std::int32_t i = 0; i < m; ++i) {
        S[i] = static_cast<double>(s32[i]);
        Q[i] = static_cast<double>(q32[i]);
      }
      if (active == nullptr) continue;
      // n x Ssq - S x S is an exact integer, never negative (Cauchy-Schwarz), so +0 exactly when
      // the window is flat: the bits of the differences OR to zero exactly when all are.
      std::uint64_t notFlat = 0;
      for (std::int32_t i = 0; i < m; ++i) {
        const double d = n * Q[i] - S[i] * S[i];
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        notFlat |= bits;
      }
      if (notFlat != 0) active[first / kBlockOutputs] = 1;
    }
  }

 private:
  std::vector<std::uint32_t> sums_, squares_, totals_, squareTotals_;
};

}  // namespace imgseek
