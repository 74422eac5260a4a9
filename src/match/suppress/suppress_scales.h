// Overlap suppression across scales: hits of different sizes, one survivor per occurrence.
#pragma once

#include <cstdint>
#include <vector>

namespace imgseek {

struct ScaledCandidate {
  std::int32_t x, y, width, height;
  double score;
  double scale;
};

// Higher score first; equal scores by row, then column, then the smaller scale.
void SortScaled(std::vector<ScaledCandidate>& candidates);

// The greedy walk over a sorted list: a candidate is dropped when it shares more than
// `overlapRatio` of the smaller of the two rectangles' areas with a kept one. With one size
// this is SuppressSortedInPlace's rule in the same arithmetic. The kept ones stay at the front
// of `sorted`, the rest are cut off. Throws std::bad_alloc.
void SuppressScaledInPlace(std::vector<ScaledCandidate>& sorted, double overlapRatio);

}  // namespace imgseek
