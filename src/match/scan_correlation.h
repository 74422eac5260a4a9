// The parallel correlation scan: scores every placement of the template in the source and
// collects those that reach the threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/best_placement.h"
#include "match/match_candidate.h"
#include "match/match_kernels.h"
#include "match/template_stats.h"

namespace imgseek {

struct ScanInput {
  ImageView source;                   // any stride
  const std::uint8_t* templatePixels; // packed rows of templateWidth bytes
  std::int32_t templateWidth;
  std::int32_t templateHeight;
  TemplateStats stats;
  double threshold;
  const MatchKernels* kernels;
  std::int32_t threads = 0;        // the team's size; 0: the OpenMP default
  BestPlacement* best = nullptr;   // when set, receives the best-scoring placement
};

// Appends every placement whose score is >= threshold to `candidates`, each thread's finds in
// increasing y then x (so with one thread the whole list is in that order); the order between
// threads varies. False when working storage ran out. Template no larger than the source.
bool ScanCorrelation(const ScanInput& input, std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
