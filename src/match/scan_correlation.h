// The parallel correlation scan: scores every placement of the template in the source and
// collects those that reach the threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"

namespace imgseek {

// Appends every placement whose score is >= threshold to `candidates`, each thread's finds in
// increasing y then x (so with one thread the whole list is in that order); the order between
// threads varies. False when working storage ran out. Template no larger than the source.
bool ScanCorrelation(const ScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
