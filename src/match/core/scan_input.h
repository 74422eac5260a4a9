// What a scan is given: the source, the template with its statistics, the threshold, the kernel
// table and the team. Every strategy (the direct scans, the transforms, the split transforms)
// takes one of these; the choosers that pick a strategy include the strategies, never the
// other way round.
#pragma once

#include <cstdint>

#include "base/image.h"
#include "base/rows_on_demand.h"
#include "match/core/best_placement.h"
#include "match/core/mode_stats.h"
#include "match/core/template_stats.h"

namespace imgseek {

struct MatchKernels;  // the kernel table the scan runs (kernels/match_kernels.h)

// A grey search.
struct ScanInput {
  ImageView source;                    // any stride
  const std::uint8_t* templatePixels;  // packed rows of templateWidth bytes
  std::int32_t templateWidth;
  std::int32_t templateHeight;
  TemplateStats stats;
  double threshold;
  const MatchKernels* kernels;
  std::int32_t threads = 0;       // the team's size; 0: the team's default
  BestPlacement* best = nullptr;  // when set, receives the best-scoring placement
  // The source's rows when they are made on demand: a scan makes ready the rows it reads before
  // reading them (the direct scan band by band, the others all at first).
  PendingRows sourceRows = {};
};

// A colour or masked search: every placement of a ModeTemplate in the source's planes, scored
// with ModeScore.
struct ModeScanInput {
  ImageView planes[kMaxChannels];  // the source's channels, one size, any strides
  ModeTemplate templ;              // no larger than the source; N > 0
  ModeStats stats;
  double threshold = 0.9;
  const MatchKernels* kernels = nullptr;
  std::int32_t threads = 0;  // 0: the team's default
  BestPlacement* best = nullptr;
};

}  // namespace imgseek
