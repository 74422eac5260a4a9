/*
 * Chooses between two ways to score the same placements: transform tiles when the chooser returns
 * some, otherwise bands of rows shared out over a thread team, each band scored tile by tile.
 */
#include "match/scan_modes.h"

#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/band_scan.h"
#include "match/fft_mode_scan.h"
#include "match/mode_tile_scan.h"

namespace imgseek {

bool ScanModes(const ModeScanInput& in, std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN, so only a wanted best placement leaves work to do.
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  // Large templates: exact transforms of tiles, where they are estimated faster.
  const FftTiles fftTiles = ChooseModeFftTiles(in, team);
  if (fftTiles.nx > 0) return ScanModesFft(in, fftTiles, candidates);
  ModePlan plan;
  try {
    plan = MakeModePlan(in, true);
  } catch (...) {
    return false;
  }
  // Rounds up: if kModeBandRows were 16, 50 rows would make 4 bands, the last of 2 rows.
  const std::int32_t bands = (plan.rows + kModeBandRows - 1) / kModeBandRows;
  // With several tiles across, a band's finds arrive tile by tile, not in y then x order; the
  // third argument tells of that case.
  return ScanBandsOnTeam<ModeWorkspace>(
      bands, team, plan.columns > kModeTileOutputs, [&] { return ModeWorkspace(plan); },
      [&](std::int32_t band, ModeWorkspace& ws, std::vector<MatchCandidate>& bandFinds, BestPlacement* best) {
        const std::int32_t y0 = band * kModeBandRows, bandRows = std::min(kModeBandRows, plan.rows - y0);
        for (std::int32_t x0 = 0; x0 < plan.columns; x0 += kModeTileOutputs)
          ScanModeTile(in, plan, ws, y0, bandRows, x0, std::min(kModeTileOutputs, plan.columns - x0), {},
                       bandFinds, best);
      },
      in.best, candidates);
}

}  // namespace imgseek
