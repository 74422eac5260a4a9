// Greedy overlap suppression: one survivor per occurrence of the template.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/suppress/sort_by_score.h"

namespace imgseek {

// Sorts `candidates` by score, best first, and walks them in that order, keeping each one that
// no kept candidate overlaps by more than `overlapRatio` of the w x h template's area.
// Returns the kept candidates, best first, in the candidates' own storage (which it takes).
std::vector<MatchCandidate> SuppressOverlaps(std::vector<MatchCandidate>& candidates,
                                             std::int32_t w, std::int32_t h, double overlapRatio,
                                             std::int32_t team = 1);

// The second step of SuppressOverlaps (the first is SortByScore): the greedy walk over the
// sorted list through a grid of kept candidates (close to linear; it keeps exactly what the
// pairwise walk keeps).
std::vector<MatchCandidate> SuppressSortedGrid(const std::vector<MatchCandidate>& sorted,
                                               std::int32_t w, std::int32_t h, double overlapRatio);

// The same walk through a bit map of kept positions (the one SuppressSortedInPlace takes for
// small templates); false, `kept` unspecified, where the map does not serve the candidates.
bool SuppressSortedBits(const std::vector<MatchCandidate>& sorted, std::int32_t w, std::int32_t h,
                        double overlapRatio, std::vector<MatchCandidate>& kept);

// The same walk, the kept candidates left at the front of `sorted` and the rest cut off: no
// second list is made. Small templates go through the bit map, others through the grid.
void SuppressSortedInPlace(std::vector<MatchCandidate>& sorted, std::int32_t w, std::int32_t h,
                           double overlapRatio);

}  // namespace imgseek
