// How the pruned direct scan cuts a template: the rows of its partial cross term and the
// strips of the rest that its bound reads (match/kernels/partial_bound.h), or the cells of the
// levels of its bound over cells (match/kernels/cell_bound.h). Shared by the scan and the plan
// that chooses it.
#pragma once

#include <atomic>
#include <cstdint>

namespace imgseek {

constexpr std::int32_t kMaxCellLevels = 2;

// Placement rows per band of a scan with the bound over cells, whose boxes each band forms
// from its own rows and the h - 1 below: 128 on one thread, and on a team two bands a thread
// (between the direct scan's 8 and 128), so that more placement rows share those rows. The
// scan and the plan that weighs it both take this rule.
constexpr std::int32_t kCellBandRows = 128;
inline std::int32_t CellBandRows(std::int32_t placementRows, int team) {
  if (team <= 1) return kCellBandRows;
  const std::int32_t shared = (placementRows + 2 * team - 1) / (2 * team);
  return shared < 8 ? 8 : shared > kCellBandRows ? kCellBandRows : shared;
}

struct PruneShape {
  std::int32_t rows = 0;    // k; 0: no partial cross term
  std::int32_t strips = 1;  // 1 to kMaxStrips
  // Levels of cells, coarse to fine, each taken on the blocks the ones before leave: cellW[l] x
  // cellH[l] pixels (levels 0: none). With cells the partial cross term is not taken.
  std::int32_t levels = 0;
  std::int32_t cellW[kMaxCellLevels] = {}, cellH[kMaxCellLevels] = {};
};

// What a scan with bounds over cells saw: blocks of placements that were not flat, and those
// that no level dropped (the plan's sample of a source).
struct PruneCounts {
  std::atomic<std::int64_t> blocks{0}, survivors{0};
  bool boundsOnly = false;  // the bounds alone: no cross terms, no finds
};

}  // namespace imgseek
