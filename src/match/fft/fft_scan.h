// The correlation scan through exact transforms, for templates large enough that the cost of
// per-placement multiply-adds (growing with the template's area) exceeds that of transforming
// tiles (nearly independent of it).
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

struct FftTiles {
  std::int32_t nx = 0, ny = 0;  // 0 when the transforms should not be used
};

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
