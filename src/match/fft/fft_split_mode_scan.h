// The colour or masked scan for templates too large for one exact transform: as the grey split
// (fft_split_scan.h), each term a sum of exact sub-template correlations added in 64-bit
// integers. The cross term sums one correlation a channel, of centred pixels with the centred
// template plane (zeros where masked out); with a mask, the window sums under it are the 0/1
// mask's correlations with each channel's centred pixels (magnitudes of 128 against the mask's
// 1, where centred pixels have 128 against 128) and with the squares summed over channels:
// one correlation, or two of its parts where the whole would leave the bound (three planes on
// the largest sub-templates), instead of one a channel. The forward transforms of a plane serve
// its cross terms and its window sums. Each correlation is rounded by itself, so the channels
// add no error. The window sums and scores are the integer scan's (ScanModeTile).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_split_plan.h"

namespace imgseek {

// The correlations that the summed squares of a masked w x h template of `channels` planes
// take on `split`: 1 where the whole entries keep within the bound, else 2.
std::int32_t FftSplitSquareParts(std::int32_t w, std::int32_t h, FftSplit split,
                                 std::int32_t channels);

// ScanModes' result through `split` (which must fit the template), in increasing y then x; the
// summed squares in `squareParts` correlations (1 or 2, which tests force; else as
// FftSplitSquareParts says). False when storage ran out.
bool ScanModesFftSplit(const ModeScanInput& in, FftSplit split,
                       std::vector<MatchCandidate>& candidates, std::int32_t squareParts = 0);

}  // namespace imgseek
