// The order of the greedy walk: higher scores first, equal scores by row, then column, so that
// repeated copies of a template come back in the same order on every call whatever the threads
// did. Large lists are sorted by the team.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek {

// Sorts on up to `team` threads (1: the calling thread alone); the result is the same for every
// team.
void SortByScore(std::vector<MatchCandidate>& candidates, std::int32_t team = 1);

}  // namespace imgseek
