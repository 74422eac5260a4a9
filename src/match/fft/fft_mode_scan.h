// The colour or masked scan through exact transforms, for templates large enough that the
// transforms beat the per-placement multiply-adds: the cross term of a placement is the sum
// over channels of each plane's correlation with the (masked) template plane, summed as
// spectra and taken back once, then rounded to the exact integer. Window sums and scores are
// the integer scan's.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_scan.h"

namespace imgseek {

// ScanModes' result through tiles of tiles.nx x tiles.ny (which must keep the summed error
// bound within kFftMaxError). False when storage ran out.
bool ScanModesFft(const ModeScanInput& in, FftTiles tiles, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
