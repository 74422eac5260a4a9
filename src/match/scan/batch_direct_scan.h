// The direct grey scan of several templates of one size over one source, in one pass: each band
// of placement rows packs the source rows and forms the window sums and flat-window flags once
// (they depend only on the source and the template's size), then runs every template's cross
// terms and scores over them. One piece of work on the team for all the templates.
#pragma once

#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"
#include "match/core/scan_input.h"

namespace imgseek {

// True when ScanDirectMany takes templates of w x h: their cross terms fit the kernels' 32-bit
// lanes (the per-window path of larger templates gains nothing from sharing).
bool BatchDirectScanFits(std::int32_t w, std::int32_t h);

// candidates[i] receives what ScanDirect(inputs[i]) appends (the same placements, each band's in
// increasing y then x). Every input has the same source, template size, kernels and threads,
// and none asks for a best placement; the sizes fit BatchDirectScanFits. False when working
// storage ran out.
bool ScanDirectMany(const std::vector<ScanInput>& inputs,
                    std::vector<std::vector<MatchCandidate>>& candidates);

}  // namespace imgseek
