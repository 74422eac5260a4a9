// Plain definitions of the search's steps, one product and one placement at a time: the truth
// the shipped kernels and flows are tested against. Test-only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/scan_correlation.h"

namespace imgseek {

// The window dot product, one product at a time.
std::int64_t DotProductReference(const std::uint8_t* sourceRow, const std::uint8_t* templatePixels,
                                 std::int32_t w, std::int32_t h, std::ptrdiff_t sourceStride,
                                 std::int32_t x);

// Every placement in increasing y then x, on the calling thread: integral images of doubles,
// the reference dot product and ScoreWindow.
void ScanCorrelationReference(const ScanInput& input, std::vector<MatchCandidate>& candidates);

// The greedy walk over a sorted list, each candidate against every kept one (quadratic).
std::vector<MatchCandidate> SuppressSortedPairwise(const std::vector<MatchCandidate>& sorted,
                                                   std::int32_t w, std::int32_t h,
                                                   double overlapRatio);

}  // namespace imgseek
