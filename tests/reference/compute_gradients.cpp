/*
 * Slides two 3 x 3 difference kernels over the interior pixels and writes both slopes and their
 * length at the pixel's own index.
 */
#include "reference/compute_gradients.h"

#include <cmath>
#include <cstddef>

namespace imgseek {

void ComputeGradients(const std::uint8_t* smoothed, std::int32_t width, std::int32_t height,
                      std::int16_t* gx, std::int16_t* gy, float* magnitude) {
  const std::ptrdiff_t w = width;
#pragma omp parallel for schedule(static)
  // Row y reads rows y - 1 to y + 1 but writes only its own, so threads share no output. A width
  // or height under 3 writes nothing.
  for (std::int32_t y = 1; y < height - 1; ++y) {
    const std::uint8_t* c = smoothed + y * w;
    const std::uint8_t* u = c - w;
    const std::uint8_t* d = c + w;
    const std::ptrdiff_t base = y * w;
    for (std::int32_t x = 1; x < width - 1; ++x) {
      const int h = (u[x + 1] + 2 * c[x + 1] + d[x + 1]) - (u[x - 1] + 2 * c[x - 1] + d[x - 1]);
      const int v = (d[x - 1] + 2 * d[x] + d[x + 1]) - (u[x - 1] + 2 * u[x] + u[x + 1]);
      gx[base + x] = static_cast<std::int16_t>(h);
      gy[base + x] = static_cast<std::int16_t>(v);
      // h^2 + v^2 <= 2 x 1020^2 < 2^24: the conversion to float is exact.
      magnitude[base + x] = std::sqrt(static_cast<float>(h * h + v * v));
    }
  }
}

}  // namespace imgseek
