// A copyable grey picture for test fixtures: width x height bytes, packed, in a vector that the
// tests can compare and print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/image.h"

namespace imgseek::test {

struct GrayPixels {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // pixel (x, y) is pixels[y * width + x]

  GrayPixels() = default;
  GrayPixels(std::int32_t w, std::int32_t h, std::uint8_t fill = 0)
      : width(w), height(h),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
  GrayPixels(std::vector<std::uint8_t> p, std::int32_t w, std::int32_t h)
      : width(w), height(h), pixels(std::move(p)) {}

  ImageView View() const { return {pixels.data(), width, height, width}; }
};

}  // namespace imgseek::test
