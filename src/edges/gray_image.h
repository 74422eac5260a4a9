// An 8-bit grey image: width x height bytes, row-major, top row first, rows without gaps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace imgseek {

struct GrayImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  // pixel (x, y) is pixels[y * width + x]

  GrayImage() = default;
  // All zero. The decoder keeps width x height below 2^31, so the product fits size_t on any build.
  GrayImage(std::int32_t w, std::int32_t h)
      : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}
};

}  // namespace imgseek
