// How the pruned direct scan cuts a template: the rows of its partial cross term and the
// strips of the rest that its bound reads (match/kernels/partial_bound.h). Shared by the scan
// and the plan that chooses it.
#pragma once

#include <cstdint>

namespace imgseek {

struct PruneShape {
  std::int32_t rows = 0;    // k; 0: no pruning
  std::int32_t strips = 1;  // 1 to kMaxStrips
};

}  // namespace imgseek
