#include "match/scan_correlation.h"

#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_scan.h"
#include "match/plan/scan_plan.h"
#include "match/scan/direct_scan.h"

namespace imgseek {

bool ScanCorrelation(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN: nothing to find (nor a best placement asked for).
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const ScanPlan plan = PlanGreyScan(in, TeamSize(in.threads));
  // Every strategy gives the same answer on any number of threads.
  ScanInput run = in;
  run.threads = plan.threads;
  // The direct scan makes each band's rows ready as it takes the band; the transforms read
  // their tiles' rows in other orders, so they get every row first.
  if (plan.strategy != ScanStrategy::kDirect && plan.strategy != ScanStrategy::kPruned) {
    run.sourceRows.ReadyOnTeam(0, in.source.height, in.threads);
    run.sourceRows = {};
  }
  switch (plan.strategy) {
    case ScanStrategy::kFftTiles: return ScanCorrelationFft(run, plan.tiles, candidates);
    case ScanStrategy::kFftSplit: return ScanCorrelationFftSplit(run, plan.split, candidates);
    case ScanStrategy::kPruned: return ScanDirect(run, candidates, plan.prune);
    case ScanStrategy::kDirect: break;
  }
  return ScanDirect(run, candidates);
}

}  // namespace imgseek
