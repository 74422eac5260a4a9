// The scan of a colour or masked search: every placement of a ModeTemplate in the source's
// planes scored with ModeScore, those reaching the threshold collected, through the integer
// tiles of mode_tile_scan.h or, for templates large enough, exact transforms (fft_mode_scan.h).
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/best_placement.h"
#include "match/match_candidate.h"
#include "match/match_kernels.h"
#include "match/mode_stats.h"

namespace imgseek {

struct ModeScanInput {
  ImageView planes[kMaxChannels];  // the source's channels, one size, any strides
  ModeTemplate templ;              // no larger than the source; N > 0
  ModeStats stats;
  double threshold = 0.9;
  const MatchKernels* kernels = nullptr;
  std::int32_t threads = 0;        // 0: the OpenMP default
  BestPlacement* best = nullptr;
};

// Appends every placement whose score is >= threshold, each thread's finds in increasing y then
// x. False when working storage ran out.
bool ScanModes(const ModeScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
