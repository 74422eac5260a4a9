#include "match/scan_modes.h"

#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_mode_scan.h"
#include "match/fft/fft_split_mode_scan.h"
#include "match/plan/scan_plan.h"
#include "match/scan/mode_tile_scan.h"

namespace imgseek {

bool ScanModes(const ModeScanInput& in, std::vector<MatchCandidate>& candidates) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const ScanPlan plan = PlanModeScan(in, TeamSize(in.threads));
  // Every strategy gives the same answer on any number of threads.
  ModeScanInput run = in;
  run.threads = plan.threads;
  switch (plan.strategy) {
    case ScanStrategy::kFftTiles: return ScanModesFft(run, plan.tiles, candidates);
    case ScanStrategy::kFftSplit:
      return ScanModesFftSplit(run, plan.split, candidates, 0, plan.sumsSplit, plan.squaresSplit);
    case ScanStrategy::kDirect:
    case ScanStrategy::kPruned: break;  // the mode plan never prunes
  }
  return ScanModesDirect(run, candidates);
}

}  // namespace imgseek
