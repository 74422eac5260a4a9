// The scan of a colour or masked search: every placement of a ModeTemplate in the source's
// planes scored with ModeScore, those reaching the threshold collected, through the integer
// tiles of mode_tile_scan.h or, for templates large enough, exact transforms (fft_mode_scan.h).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"

namespace imgseek {

// Appends every placement whose score is >= threshold, each thread's finds in increasing y then
// x. False when working storage ran out.
bool ScanModes(const ModeScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
