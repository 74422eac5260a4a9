// The overlap test of the greedy walk, shared by the structures that find the kept candidates
// near a new one.
#pragma once

#include <algorithm>
#include <cstdint>

#include "match/core/match_candidate.h"

namespace imgseek {

// The overlap test of the greedy walk, in its exact integer and double arithmetic: true when a
// kept candidate at (ax, ay) takes `b` away.
static inline bool Suppresses(std::int32_t ax, std::int32_t ay, const MatchCandidate& b,
                              std::int32_t w, std::int32_t h, double area, double overlapRatio) {
  const std::int32_t overlapHeight = std::min(ay, b.y) + h - std::max(ay, b.y);
  if (overlapHeight <= 0) return false;
  const std::int32_t overlapWidth = std::min(ax, b.x) + w - std::max(ax, b.x);
  if (overlapWidth <= 0) return false;
  // Touching rectangles share nothing; a quotient equal to the ratio does not suppress.
  return static_cast<double>(overlapWidth * overlapHeight) / area > overlapRatio;
}

}  // namespace imgseek
