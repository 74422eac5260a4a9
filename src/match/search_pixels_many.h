// Several grey templates against one source's pixels in one call: the templates of one size
// that the cost model gives the direct scan share its passes (scan/batch_direct_scan), the rest
// are searched one by one. Each answer is SearchPixels' for that template.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/core/match_candidate.h"
#include "match/kernels/match_kernels.h"
#include "match/match_template.h"

namespace imgseek {

// survivors[i] is what SearchPixels(source, templates[i], settings, kernels, ...) gives. Every
// template is packed, has pixels and fits the source; settings.best must be null (the batch
// keeps no best placement). False when storage ran out.
bool SearchPixelsMany(const ImageView& source, const std::vector<ImageView>& templates,
                      const SearchSettings& settings, const MatchKernels& kernels,
                      std::vector<std::vector<MatchCandidate>>& survivors);

}  // namespace imgseek
