// Three-byte pixels to grey through the four-byte row kernel: each pixel's three bytes are
// loaded as one 32-bit word (the fourth byte, the next pixel's first, is ignored by the kernel)
// into a block on the stack, a chunk at a time. A load and a store a pixel, then 16 pixels a
// vector step, where the plain three-byte loop takes a multiply-add chain a pixel: on 1080p rows
// it halves the time. The row's last pixel is read plainly, since its word would reach a byte
// past the row, which may be the file's end.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "decode/reduce_rows.h"

namespace imgseek {

inline void ReduceRow3(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out) {
  constexpr std::int32_t kChunk = 256;  // 1 KB of words
  std::uint32_t words[kChunk];
  std::int32_t x = 0;
  while (width - 1 - x > 0) {
    const std::int32_t n = std::min(kChunk, width - 1 - x);
    for (std::int32_t i = 0; i < n; ++i) std::memcpy(&words[i], in + 3 * static_cast<std::ptrdiff_t>(x + i), 4);
    ActiveReduceRows().row4(reinterpret_cast<const std::uint8_t*>(words), n, w, out + x);
    x += n;
  }
  ReduceRowFrom(in, 3, x, width, w, out);
}

}  // namespace imgseek
