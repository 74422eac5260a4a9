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

// The steps of SuppressOverlaps, open to the tests: the sort (std::sort, higher score first;
// equal scores in whatever order it leaves them), and two walks over the sorted list that keep
// the same candidates: the plain pairwise one (quadratic) and the one through a grid of kept
// candidates (close to linear).
void SortByScore(std::vector<MatchCandidate>& candidates);
std::vector<MatchCandidate> SuppressSortedPairwise(const std::vector<MatchCandidate>& sorted,
                                                   std::int32_t w, std::int32_t h,
                                                   double overlapRatio);
std::vector<MatchCandidate> SuppressSortedGrid(const std::vector<MatchCandidate>& sorted,
                                               std::int32_t w, std::int32_t h, double overlapRatio);

}  // namespace imgseek
