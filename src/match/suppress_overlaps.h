// Greedy overlap suppression: one survivor per occurrence of the template.
#pragma once

#include <cstdint>
#include <vector>

#include "match/match_candidate.h"

namespace imgseek {

// Sorts `candidates` by score, best first, and walks them in that order, keeping each one that
// no kept candidate overlaps by more than `overlapRatio` of the w x h template's area.
// Returns the kept candidates, best first.
std::vector<MatchCandidate> SuppressOverlaps(std::vector<MatchCandidate>& candidates, std::int32_t w,
                                             std::int32_t h, double overlapRatio);

}  // namespace imgseek
