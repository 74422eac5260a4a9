#pragma once

#include <cstdint>

namespace imgseek {

// The template's pixel count, sum, sum of squares and spread sqrt(Tsq - T*T/N), computed once
// per search. Sums are exact integers (at most 65,025 x 2^31 < 2^53), kept as doubles.
struct TemplateStats {
  double n;
  double sum;
  double sumSquares;
  double spread;
};

TemplateStats ComputeTemplateStats(const std::uint8_t* pixels, std::int32_t w, std::int32_t h);

}  // namespace imgseek
