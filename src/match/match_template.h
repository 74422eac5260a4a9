// The template-search flow behind MatchTemplateBytes.
#pragma once

#include <cstdint>
#include <vector>

#include "match/match_candidate.h"

namespace imgseek {

// Decodes source and template, scores every placement, suppresses overlaps and returns the
// match list text in a result block; null on any failure or when nothing qualifies. Pointers
// are non-null and lengths positive (checked by the export).
char* MatchTemplate(const unsigned char* sourceData, std::int32_t sourceLength,
                    const unsigned char* templateData, std::int32_t templateLength,
                    double threshold);

// The search on decoded pixels: scan, then suppression. False when it cannot be made (a
// template larger than the source or without pixels, a source too large, storage exhausted);
// otherwise `survivors` holds the placements to report, best first (possibly none).
bool SearchPixels(const std::uint8_t* source, std::int32_t W, std::int32_t H,
                  const std::uint8_t* templ, std::int32_t w, std::int32_t h, double threshold,
                  std::vector<MatchCandidate>& survivors);

}  // namespace imgseek
