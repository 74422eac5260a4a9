// The colour or masked scan for templates too large for one exact transform: as the grey split
// (fft_split_scan.h), each term a sum of exact sub-template correlations added in 64-bit
// integers. The cross term sums one correlation a channel, of centred pixels with the centred
// template plane (zeros where masked out); with a mask, the window sums under it are the 0/1
// mask's correlations with each channel's centred pixels and with their squares, which keep
// within the same bound (magnitudes of 128 and 128^2 against the mask's 1, where centred
// pixels have 128 against 128). Each is rounded by itself, so the channels add no error.
// The window sums and scores are the integer scan's (ScanModeTile).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_split_plan.h"

namespace imgseek {

// ScanModes' result through `split` (which must fit the template), in increasing y then x.
// False when storage ran out.
bool ScanModesFftSplit(const ModeScanInput& in, FftSplit split, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
