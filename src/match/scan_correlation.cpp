#include "match/scan_correlation.h"

#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_scan.h"
#include "match/plan/scan_plan.h"
#include "match/scan/direct_scan.h"

namespace imgseek {
namespace {

// Runs `plan` (on its threads) over `in`.
bool RunPlan(const ScanInput& in, const ScanPlan& plan, std::vector<MatchCandidate>& candidates) {
  // Every strategy gives the same answer on any number of threads.
  ScanInput run = in;
  run.threads = plan.threads;
  switch (plan.strategy) {
    case ScanStrategy::kFftTiles: return ScanCorrelationFft(run, plan.tiles, candidates);
    case ScanStrategy::kFftSplit: return ScanCorrelationFftSplit(run, plan.split, candidates);
    case ScanStrategy::kPruned: return ScanCorrelationPruned(run, plan.prune, candidates);
    case ScanStrategy::kDirect: break;
  }
  return ScanDirect(run, candidates);
}

}  // namespace

bool ScanCorrelationPruned(const ScanInput& in, PruneShape prune,
                           std::vector<MatchCandidate>& candidates) {
  if (in.best == nullptr) return ScanDirect(in, candidates, prune);
  // Every placement that is not a find scores below the threshold (or is flat), so when there
  // are finds the best of them is the best placement, ties included.
  ScanInput first = in;
  first.best = nullptr;
  const std::size_t before = candidates.size();
  if (!ScanDirect(first, candidates, prune)) return false;
  for (std::size_t i = before; i < candidates.size(); ++i)
    in.best->Offer(candidates[i].x, candidates[i].y, candidates[i].score);
  if (candidates.size() > before) return true;
  // A miss: the plan without pruning scores every placement for the best. It finds nothing at
  // the same threshold either.
  return RunPlan(in, PlanGreyScan(in, TeamSize(in.threads), /*pruning=*/false), candidates);
}

bool ScanCorrelation(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN: nothing to find (nor a best placement asked for).
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  return RunPlan(in, PlanGreyScan(in, TeamSize(in.threads)), candidates);
}

}  // namespace imgseek
