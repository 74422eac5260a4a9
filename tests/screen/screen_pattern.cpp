#include "screen_pattern.h"

namespace imgseek::screen_test {

namespace {

std::uint32_t Mix(std::uint32_t value) {
  // A 32-bit finaliser (the one of MurmurHash3): neighbouring places get unrelated colours.
  value ^= value >> 16;
  value *= 0x85ebca6bu;
  value ^= value >> 13;
  value *= 0xc2b2ae35u;
  value ^= value >> 16;
  return value;
}

std::uint8_t Widen(std::uint8_t value, int bits) {
  const std::uint32_t top = value >> (8 - bits);
  std::uint32_t wide = 0;
  for (int filled = 0; filled < 8; filled += bits) wide = (wide << bits) | top;
  return static_cast<std::uint8_t>(wide >> ((8 + bits - 1) / bits * bits - 8));
}

}  // namespace

Bgr PatternPixel(std::int32_t x, std::int32_t y, std::uint32_t seed, bool coarse) {
  // The seed goes through the mix on its own: with y + seed, seed s + 1 would be seed s a row
  // lower.
  const std::uint32_t row = Mix(Mix(seed) + static_cast<std::uint32_t>(y) * 0x85ebca77u);
  const std::uint32_t h = Mix(static_cast<std::uint32_t>(x) * 0x9e3779b1u ^ row);
  Bgr pixel{static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(h >> 8),
            static_cast<std::uint8_t>(h >> 16)};
  if (coarse) pixel = {Widen(pixel.b, 5), Widen(pixel.g, 6), Widen(pixel.r, 5)};
  return pixel;
}

std::vector<std::uint8_t> PatternRows(std::int32_t x, std::int32_t y, std::int32_t width,
                                      std::int32_t height, std::uint32_t seed, bool coarse) {
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * 4);
  std::size_t at = 0;
  for (std::int32_t row = 0; row < height; ++row) {
    for (std::int32_t column = 0; column < width; ++column) {
      const Bgr pixel = PatternPixel(x + column, y + row, seed, coarse);
      rows[at++] = pixel.b, rows[at++] = pixel.g, rows[at++] = pixel.r, rows[at++] = 255;
    }
  }
  return rows;
}

}  // namespace imgseek::screen_test
