// The search with modes: colour, a mask, several scales. Each scale's template (and mask) is
// resized, scanned, and the hits of all scales suppressed together.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/core/best_placement.h"
#include "match/core/mode_stats.h"
#include "match/kernels/match_kernels.h"
#include "match/suppress/suppress_scales.h"

namespace imgseek {

struct ModeSearchSettings {
  double threshold = 0.9;
  double maxOverlap = 0.5;
  std::int32_t threads = 0;
  BestPlacement* best = nullptr;
  const double* scales = nullptr;  // null: the template's own size alone
  std::int32_t scaleCount = 0;
};

// The template as read: `channels` planes of one size, any strides, and the mask (non-zero
// takes part; pixels 0 when empty).
struct ModeTemplateInput {
  std::int32_t channels = 1;
  ImageView planes[kMaxChannels];
  ImageView mask;
};

enum class ModeSearchOutcome { Searched, NoScaleFits, OutOfMemory };

// Survivors best first. Source planes of one size; a template mask, when given, with at least
// one pixel taking part. Throws std::bad_alloc.
ModeSearchOutcome SearchModes(const ImageView* sourcePlanes, const ModeTemplateInput& templ,
                              const ModeSearchSettings& settings, const MatchKernels& kernels,
                              std::vector<ScaledCandidate>& survivors);

}  // namespace imgseek
