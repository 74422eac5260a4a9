// The direct grey scan: every placement's exact cross term from the kernel table's multiply-adds,
// in bands of placement rows on the team, tiles of placement columns within a core's cache.
#pragma once

#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"

namespace imgseek {

// ScanCorrelation's result by the direct scan, for any template no larger than the source: each
// thread's finds in increasing y then x. False when working storage ran out.
bool ScanDirect(const ScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
