/*
 * Compares each interior magnitude with two opposite neighbours picked from the gradient's sector,
 * then classes the survivors by the high threshold. Rows share read-only inputs and write just
 * their own entries of the class map, so threads can take them in any order.
 */
#include "reference/suppress_non_maxima.h"

#include <cstddef>

#include "edges/edge_class.h"
#include "edges/edge_sector.h"

namespace imgseek {

void SuppressNonMaxima(const std::int16_t* gx, const std::int16_t* gy, const float* magnitude,
                       std::int32_t width, std::int32_t height, double low, double high,
                       std::uint8_t* classes) {
  const std::ptrdiff_t w = width;
#pragma omp parallel
  {
#pragma omp for schedule(dynamic, 1) nowait
    for (std::int32_t y = 1; y < height - 1; ++y) {
      for (std::int32_t x = 1; x < width - 1; ++x) {
        const std::ptrdiff_t i = y * w + x;
        const float m = magnitude[i];
        if (low > static_cast<double>(m)) continue;  // NaN low skips nothing
        std::ptrdiff_t a, b;
        switch (ChooseSector(gx[i], gy[i])) {
          case EdgeSector::Horizontal: a = i - 1, b = i + 1; break;
          case EdgeSector::Vertical: a = i - w, b = i + w; break;
          case EdgeSector::Diagonal: a = i - w - 1, b = i + w + 1; break;
          default: a = i - w + 1, b = i + w - 1; break;
        }
        // Ties survive: across 5 7 7 5 both 7s are kept. The negated form also drops a pixel when
        // either comparison involves NaN.
        if (!(m >= magnitude[a] && m >= magnitude[b])) continue;
        classes[i] = static_cast<double>(m) > high ? EdgeStrong : EdgeWeak;  // NaN high: weak
      }
    }
  }
}

}  // namespace imgseek
