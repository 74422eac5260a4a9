// The correlation scan for templates too large for one exact transform: the template is cut
// into sub-templates (fft_split_plan.h), each within the error bound of its transform, whose
// exact (rounded) cross terms add up, in 64-bit integers, to the template's.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_split_plan.h"

namespace imgseek {

// ScanCorrelation's result, all of it in increasing y then x, through `split` (which must fit).
// False when storage ran out.
bool ScanCorrelationFftSplit(const ScanInput& input, FftSplit split,
                             std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
