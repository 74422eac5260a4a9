#include "reference/smooth_gaussian.h"

#include <cstddef>
#include <vector>

namespace imgseek {

void SmoothGaussianPlain(const ImageView& source, std::uint8_t* target) {
  const std::int32_t width = source.width, height = source.height;
  const std::ptrdiff_t w = width;
  // Row sums need 13 bits (17 x 255), so 32-bit entries hold them with room for the vertical
  // sums of 17 bits (289 x 255).
  std::vector<std::int32_t> rowSums(static_cast<std::size_t>(w) * static_cast<std::size_t>(height));
  std::int32_t* r = rowSums.data();

#pragma omp parallel for schedule(static)
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = source.Row(y);
    std::int32_t* sums = r + y * w;
    for (std::int32_t x = 2; x < width - 2; ++x)
      sums[x] = 2 * row[x - 2] + 4 * row[x - 1] + 5 * row[x] + 4 * row[x + 1] + 2 * row[x + 2];
  }

  std::uint8_t* q = target;
  const std::int32_t rows = height - 4;
#pragma omp parallel for schedule(static)
  for (std::int32_t i = 0; i < rows; ++i) {
    const std::ptrdiff_t y = i + 2;
    const std::int32_t* c = r + y * w;
    std::uint8_t* out = q + y * w;
    for (std::int32_t x = 2; x < width - 2; ++x) {
      const std::int32_t s =
          2 * c[x - 2 * w] + 4 * c[x - w] + 5 * c[x] + 4 * c[x + w] + 2 * c[x + 2 * w];
      out[x] = static_cast<std::uint8_t>(s / 289);  // s >= 0: truncation is the floor
    }
  }
}

}  // namespace imgseek
