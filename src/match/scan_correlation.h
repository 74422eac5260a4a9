// The parallel correlation scan: scores every placement of the template in the source and
// collects those that reach the threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/prune_shape.h"
#include "match/core/scan_input.h"

namespace imgseek {

// Appends every placement whose score is >= threshold to `candidates`, each thread's finds in
// increasing y then x (so with one thread the whole list is in that order); the order between
// threads varies. False when working storage ran out. Template no larger than the source.
bool ScanCorrelation(const ScanInput& input, std::vector<MatchCandidate>& candidates);

// ScanCorrelation's pruned strategy: the direct scan pruned by `prune` at the input's threshold
// (scan/direct_scan.h). Where a best placement is asked for, the pruned scan runs without it;
// its finds hold the best placement when there are any, and on a miss a second pass by the plan
// without pruning scores every placement for it: the same finds and best, bit for bit, as
// without pruning.
bool ScanCorrelationPruned(const ScanInput& input, PruneShape prune,
                           std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
