// The template-search flow behind MatchTemplateBytes.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "base/rows_on_demand.h"
#include "match/core/best_placement.h"
#include "match/core/match_candidate.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

// Decodes source and template, scores every placement, suppresses overlaps and returns the
// match list text in a result block; null on any failure or when nothing qualifies. Pointers
// are non-null and lengths positive (checked by the export).
char* MatchTemplate(const unsigned char* sourceData, std::int32_t sourceLength,
                    const unsigned char* templateData, std::int32_t templateLength,
                    double threshold, const MatchKernels& kernels);

struct SearchSettings {
  double threshold = 0.9;
  double maxOverlap = 0.5;        // the share of the template's area a better hit may take
  std::int32_t threads = 0;       // 0: the team's default
  BestPlacement* best = nullptr;  // when set, receives the best-scoring placement
  PendingRows sourceRows = {};    // the source's rows when they are made on demand
};

// The search on decoded pixels: scan, then suppression. The template is packed (stride equal
// to its width); the source may have any stride. False when it cannot be made (a template
// larger than the source or without pixels, storage exhausted); otherwise `survivors` holds the
// placements to report, best first (possibly none).
bool SearchPixels(const ImageView& source, const ImageView& templ, const SearchSettings& settings,
                  const MatchKernels& kernels, std::vector<MatchCandidate>& survivors);

}  // namespace imgseek
