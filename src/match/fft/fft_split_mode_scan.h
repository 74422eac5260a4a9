// The colour or masked scan for templates too large for one exact transform: as the grey split
// (fft_split_scan.h), each term a sum of exact sub-template correlations added in 64-bit
// integers. The cross term sums one correlation a channel, of centred pixels with the centred
// template plane (zeros where masked out). With a mask, the window sums under it are the 0/1
// mask's correlations with each channel's centred pixels and with the squares summed over
// channels (one correlation whole, or two of its parts where the whole would leave the bound).
// Against the mask's 1 their entries' products reach 192 where centred pixels against a centred
// template reach 128 x 128, so a tile holds sub-masks about 85 times as large: the planes' sums
// take the cross terms' split, sharing its forward transforms, or one of their own (a 5400
// template's sub-masks of 512 x 512 on tiles of 1024 x 1024, where the cross terms' are 256 x 512
// on 512 x 1024: 0.57 of the time a sum), and the squares, which share no transform, a split of
// their own (whole on finer tiles where two parts would cost more). Each correlation is rounded by
// itself, so the channels add no error. The window sums and scores are the integer scan's
// (ScanModeTile).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_split_plan.h"

namespace imgseek {

// The largest product of a tile's entry and a sub-template's that the window sums under a mask
// meet: centred pixels (128) and the summed squares' parts (192) against the mask's 1.
constexpr double kFftSumsEntryProduct = 192.0;

// Whether `split` is usable for the window sums under a w x h mask.
inline bool FftSumsSplitFits(std::int32_t w, std::int32_t h, FftSplit split) {
  return FftSplitFits(w, h, split, kFftSumsEntryProduct);
}

// The correlations that the summed squares of a masked w x h template of `channels` planes
// take on `split`: 1 where the whole entries keep within the bound, else 2.
std::int32_t FftSplitSquareParts(std::int32_t w, std::int32_t h, FftSplit split,
                                 std::int32_t channels);

inline bool SameFftSplit(FftSplit a, FftSplit b) {
  return a.nx == b.nx && a.ny == b.ny && a.stepX == b.stepX && a.stepY == b.stepY;
}

// ScanModes' result through `split` (which must fit the template), in increasing y then x. With
// a mask, the planes' window sums through `sums` (none: `split`, whose forward transforms they
// then share with the cross terms) and the summed squares' through `squares` (none: `sums`),
// both fitting FftSumsSplitFits; the squares in `squareParts` correlations (1 or 2, which tests
// force; else as FftSplitSquareParts says for `squares`). False when storage ran out.
bool ScanModesFftSplit(const ModeScanInput& in, FftSplit split,
                       std::vector<MatchCandidate>& candidates, std::int32_t squareParts = 0,
                       FftSplit sums = {}, FftSplit squares = {});

}  // namespace imgseek
