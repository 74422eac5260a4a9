// The correlation scan for templates too large for one exact transform: the template is cut
// into sub-templates, each within the error bound of its transform, whose exact (rounded)
// cross terms add up, in 64-bit integers, to the template's.
//
// Sub-template (i, j) starts at (i stepX, j stepY) of the template; all are stepX x stepY but
// the last of each row and column, which takes the rest (up to nx - stepX + 1 columns and
// ny - stepY + 1 rows). Placements go in output blocks of stepX x stepY, so that block (k, K)
// meets sub-template (i, j) in source tile (k + i, K + j), tiles at multiples of the steps: a
// tile's spectrum, computed once, serves every sub-template that meets it.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/kernels/match_kernels.h"
#include "match/core/scan_input.h"

namespace imgseek {

struct FftSplit {
  std::int32_t nx = 0, ny = 0;        // tile size, powers of two; 0 when not used
  std::int32_t stepX = 0, stepY = 0;  // sub-template and output block steps
  // Placements whose accumulators are held at once (a group of output blocks); 0: 2^23, 64 MB.
  // Tests set it small to make many groups of small images.
  std::int64_t groupPlacements = 0;
};

// Sub-templates per row and per column of a w x h template under `split`.
std::int32_t FftSplitCount(std::int32_t extent, std::int32_t tile, std::int32_t step);

// Whether `split` is usable for a w x h template: steps that fit the tiles and the largest
// sub-template within the error bound for centred pixels.
bool FftSplitFits(std::int32_t w, std::int32_t h, FftSplit split);

// The split with the least estimated time for `threads` threads, or none when the integer
// scan with `kernels` is estimated faster, no split fits, or the template fits one transform
// within the bound (ChooseFftTiles decides those).
FftSplit ChooseFftSplit(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels);

// ScanCorrelation's result, all of it in increasing y then x, through `split` (which must fit).
// False when storage ran out.
bool ScanCorrelationFftSplit(const ScanInput& input, FftSplit split,
                             std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
