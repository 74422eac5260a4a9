// Sums and sums of squares of the source pixels in each column of a band of h rows, slid down
// one row at a time: window sums then cost one addition and one subtraction per placement.
// All values are exact integers (at most 65,025 x 2^24 per column).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace imgseek {

// Column sums over rows 0 .. h - 1 below `top` (row stride `stride`), for `span` columns. T is
// std::int64_t, or std::uint32_t where every column and window sum fits 32 bits (the sums are
// then exact modulo 2^32: see lane_window_sums.h).
template <class T>
inline void StartColumnSums(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t span,
                            std::int32_t h, T* sums, T* squares) {
  std::fill(sums, sums + span, T{0});
  std::fill(squares, squares + span, T{0});
  for (std::int32_t r = 0; r < h; ++r) {
    const std::uint8_t* row = top + r * stride;
    for (std::int32_t c = 0; c < span; ++c) {
      const T p = row[c];
      sums[c] += p;
      squares[c] += p * p;
    }
  }
}

// Moves column sums over rows yi - 1 .. yi + h - 2 down to rows yi .. yi + h - 1 (T as above).
// Static and free of library calls: the kernel units build the 32-bit one for their own
// instruction sets (lane_window_rows.h).
template <class T>
static inline void SlideColumnSums(const std::uint8_t* top, std::ptrdiff_t stride,
                                   std::int32_t span, std::int32_t h, std::int32_t yi, T* sums,
                                   T* squares) {
  const std::uint8_t* leaving = top + (yi - 1) * stride;
  const std::uint8_t* entering = top + (yi - 1 + h) * stride;
  for (std::int32_t c = 0; c < span; ++c) {
    const T a = leaving[c], b = entering[c];
    sums[c] += b - a;
    squares[c] += b * b - a * a;
  }
}

}  // namespace imgseek
