// One row of colour pixels to grey bytes, (first W1 + second W2 + third W3) >> 8 with weights
// that add up to 256; the row forms of ReduceToGray.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/kernel_choice.h"

namespace imgseek {

// Weights of the first, second and third colour byte of a pixel.
struct GrayWeights {
  std::int32_t first, second, third;
};

// The plain form from pixel `from` on, for pixels of `bytes` bytes (3 or 4): the whole of the
// three-byte rows and of the portable four-byte rows, and the tail of the vector ones.
inline void ReduceRowFrom(const std::uint8_t* in, std::int32_t bytes, std::int32_t from,
                          std::int32_t width, GrayWeights w, std::uint8_t* out) {
  for (std::int32_t x = from; x < width; ++x) {
    const std::uint8_t* p = in + bytes * x;
    out[x] = static_cast<std::uint8_t>((w.first * p[0] + w.second * p[1] + w.third * p[2]) >> 8);
  }
}

// Four-byte pixels (the fourth byte ignored) to grey, as ReduceRowFrom(in, 4, 0, width, w, out).
using ReduceRow4Fn = void (*)(const std::uint8_t* in, std::int32_t width, GrayWeights w,
                              std::uint8_t* out);

// Three-byte pixels to grey, as ReduceRowFrom(in, 3, 0, width, w, out).
using ReduceRow3Fn = ReduceRow4Fn;

struct ReduceRowKernels {
  const char* name;  // "portable", "sse2", "avx2", "avx512", "neon"
  ReduceRow4Fn row4;
  ReduceRow3Fn row3;
};

// The three-byte row of a vector table, through its four-byte row: each pixel's three bytes are
// loaded as one 32-bit word (the fourth byte, the next pixel's first, is ignored by the kernel)
// into a block on the stack, a chunk at a time. A load and a store a pixel, then 16 or more
// pixels a vector step, where the plain loop takes a multiply-add chain a pixel: on 1080p rows
// it is several times faster. The row's last pixel is read plainly, since its word would reach
// a byte past the row, which may be the buffer's or the file's end.
template <ReduceRow4Fn Row4>
void ReduceRow3Through(const std::uint8_t* in, std::int32_t width, GrayWeights w,
                       std::uint8_t* out) {
  constexpr std::int32_t kChunk = 256;  // 1 KB of words
  std::uint32_t words[kChunk];
  std::int32_t x = 0;
  while (width - 1 - x > 0) {
    const std::int32_t n = std::min(kChunk, width - 1 - x);
    for (std::int32_t i = 0; i < n; ++i)
      std::memcpy(&words[i], in + 3 * static_cast<std::ptrdiff_t>(x + i), 4);
    Row4(reinterpret_cast<const std::uint8_t*>(words), n, w, out + x);
    x += n;
  }
  ReduceRowFrom(in, 3, x, width, w, out);
}

// A pixel at a time in plain C++; built on every processor.
const ReduceRowKernels& PortableReduceRows();
#if defined(IMGSEEK_SIMD_X86)
const ReduceRowKernels& Sse2ReduceRows();
// Only where the processor runs the avx2 level, and the avx512 one.
const ReduceRowKernels& Avx2ReduceRows();
const ReduceRowKernels& Avx512ReduceRows();
#endif
#if defined(IMGSEEK_SIMD_NEON)
const ReduceRowKernels& NeonReduceRows();
#endif

// The table of a level this processor runs, or of the highest level below it that has one (the
// avx512vnni level takes the AVX-512 rows); ActiveReduceRows() that of ActiveKernelLevel().
const ReduceRowKernels& ReduceRowsAt(KernelLevel level);
const ReduceRowKernels& ActiveReduceRows();

}  // namespace imgseek
