// One row of colour pixels to grey bytes, (first W1 + second W2 + third W3) >> 8 with weights
// that add up to 256; the row forms of ReduceToGray.
#pragma once

#include <cstdint>

namespace imgseek {

// Weights of the first, second and third colour byte of a pixel.
struct GrayWeights {
  std::int32_t first, second, third;
};

// The plain form from pixel `from` on, for pixels of `bytes` bytes (3 or 4): the whole of the
// three-byte rows and of the portable four-byte rows, and the tail of the vector ones.
inline void ReduceRowFrom(const std::uint8_t* in, std::int32_t bytes, std::int32_t from, std::int32_t width,
                          GrayWeights w, std::uint8_t* out) {
  for (std::int32_t x = from; x < width; ++x) {
    const std::uint8_t* p = in + bytes * x;
    out[x] = static_cast<std::uint8_t>((w.first * p[0] + w.second * p[1] + w.third * p[2]) >> 8);
  }
}

// Four-byte pixels (the fourth byte ignored): SSE2 on x86, NEON on aarch64, else the plain form.
void ReduceRow4(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out);

}  // namespace imgseek
