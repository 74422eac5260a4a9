// The correlation scan through exact transforms, for templates large enough that the cost of
// per-placement multiply-adds (growing with the template's area) exceeds that of transforming
// tiles (nearly independent of it).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/kernels/match_kernels.h"
#include "match/core/scan_input.h"

namespace imgseek {

struct FftTiles {
  std::int32_t nx = 0, ny = 0;  // 0 when the transforms should not be used
};

// The integer scan's estimated time in nanoseconds for `threads` threads with `kernels`: what
// the transform paths must beat. `grey`: the grey scan, which takes the table's byte dot
// products where it has them (twice the pairs' rate); the colour and masked scans take pairs.
double EstimateIntegerScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                             std::int32_t threads, const MatchKernels& kernels, bool grey = true);

// The tile size with the least estimated time for `threads` threads, or none when the
// integer scan with `kernels` is estimated faster or no tile size keeps FftErrorBound within
// kFftMaxError. With `channels` planes (the colour search), the cross term sums one
// correlation a channel: the integer scan's work and the error bound grow by that factor, the
// transforms' by the planes' forward transforms with one inverse for all. With a mask of
// `maskRuns` runs (0: none), the integer scan adds the runs' window sums, the transforms those
// of the mask with each plane and with the squares (whose entries, up to channels x 65,025
// against the mask's 1, keep the same bound).
FftTiles ChooseFftTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels, std::int32_t channels = 1,
                        std::int32_t maskRuns = 0);

// The estimated time in nanoseconds that a w x h template adds to templates sharing `tiles`
// (ScanCorrelationFftSizes) whose largest is largestW x largestH: its inverse transforms and
// scoring, the forward transforms being paid already.
double EstimateSharedFftTemplateNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                                   std::int32_t largestW, std::int32_t largestH, FftTiles tiles,
                                   std::int32_t threads);

// ScanCorrelation's result and candidate order (all of it in increasing y then x) through
// tiles of tiles.nx x tiles.ny; each cross term is the transform's value rounded to the
// nearest integer, the exact one by the error bound. False when storage ran out.
bool ScanCorrelationFft(const ScanInput& input, FftTiles tiles,
                        std::vector<MatchCandidate>& candidates);

// ScanCorrelationFft for `count` templates on one source at once (the sizes of a multi-scale
// search): each tile pair is transformed once and correlated with every template, on tiles that
// hold the largest template (tiles must keep its error bound). candidates[k] receives template
// k's result. The inputs share the source, threshold, kernels, threads and best placement
// (inputs[0]'s); the templates are offered to it in order at each tile pair.
bool ScanCorrelationFftSizes(const ScanInput* inputs, std::int32_t count, FftTiles tiles,
                             std::vector<MatchCandidate>* candidates);

}  // namespace imgseek
