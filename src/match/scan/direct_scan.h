// The direct grey scan: every placement's exact cross term from the kernel table's multiply-adds,
// in bands of placement rows on the team, tiles of placement columns within a core's cache.
#pragma once

#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/prune_shape.h"
#include "match/core/scan_input.h"

namespace imgseek {

// ScanCorrelation's result by the direct scan, for any template no larger than the source: each
// thread's finds in increasing y then x. False when working storage ran out. With prune.rows = k
// in 1 .. h - 1, a positive finite threshold, no best placement asked for and a template within
// the 32-bit lanes, the cross term over the template's first k rows comes first and blocks of
// placements that cannot reach the threshold by the bound of kernels/partial_bound.h are
// dropped: the same finds, bit for bit (prune.strips: how many strips of the other rows the
// bound reads). With prune.levels > 0 (and the same conditions) the bounds over cells of
// kernels/cell_bound.h drop blocks instead, level after level, and `counts`, when given, adds
// the blocks they saw and those they left (with counts->boundsOnly, that and nothing else).
// Otherwise (and with k = 0) every placement is scored.
bool ScanDirect(const ScanInput& input, std::vector<MatchCandidate>& candidates,
                PruneShape prune = {}, PruneCounts* counts = nullptr);

}  // namespace imgseek
