// The parallel correlation scan: scores every placement of the template in the source and
// collects those that reach the threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "match/match_candidate.h"
#include "match/template_stats.h"

namespace imgseek {

struct ScanInput {
  const std::uint8_t* source;
  std::int32_t sourceWidth;
  std::int32_t sourceHeight;
  const std::uint8_t* templatePixels;
  std::int32_t templateWidth;
  std::int32_t templateHeight;
  TemplateStats stats;
  double threshold;
};

// Appends every placement whose score is >= threshold to `candidates`, each thread's finds in
// increasing y then x (so with one thread the whole list is in that order); the order between
// threads varies. False when working storage ran out. Template no larger than the source.
bool ScanCorrelation(const ScanInput& input, std::vector<MatchCandidate>& candidates);

// The definition, plainly: integral images of doubles, the per-window reference dot product
// and ScoreWindow for every placement in increasing y then x, on the calling thread. The
// truth the scan is tested against.
void ScanCorrelationReference(const ScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
