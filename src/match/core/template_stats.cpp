#include "match/core/template_stats.h"

#include <cmath>

namespace imgseek {

TemplateStats ComputeTemplateStats(const std::uint8_t* pixels, std::int32_t w, std::int32_t h) {
  const std::int64_t count = static_cast<std::int64_t>(w) * h;
  std::int64_t sum = 0, sumSquares = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    sum += pixels[i];
    sumSquares += static_cast<std::int32_t>(pixels[i]) * pixels[i];
  }
  TemplateStats stats;
  stats.n = static_cast<double>(count);
  stats.sum = static_cast<double>(sum);
  stats.sumSquares = static_cast<double>(sumSquares);
  // T*T is formed first, then divided by N, then subtracted: the order fixes the bits.
  stats.spread = std::sqrt(stats.sumSquares - stats.sum * stats.sum / stats.n);
  return stats;
}

}  // namespace imgseek
