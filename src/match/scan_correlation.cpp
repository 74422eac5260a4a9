#include "match/scan_correlation.h"

#include <algorithm>
#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_scan.h"
#include "match/kernels/correlation_rows.h"
#include "match/plan/scan_plan.h"
#include "match/scan/direct_scan.h"

namespace imgseek {
namespace {

// Runs `plan` (on its threads) over `in`.
bool RunPlan(const ScanInput& in, const ScanPlan& plan, std::vector<MatchCandidate>& candidates) {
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

namespace {

// The bound alone over kSampleStrips strips of one block of placement columns and kSampleRows
// placement rows, spread over the source, samples the part of the blocks that it leaves:
// 4 x 32 x 48 of 1,857 x 1,017 placements for a 64 x 64 template in 1080p, measured at 0.1 ms,
// under 1% of the search on one thread (the boxes' rows and columns beyond a strip's own make
// them cost several times as much a placement), where that part decides between a cost of a
// half and twice the transforms'.
constexpr std::int32_t kSampleColumns = kBlockOutputs;
constexpr std::int32_t kSampleRows = 48;
constexpr std::int32_t kSampleStrips = 4;
// Sources with fewer placements are not sampled (the strips would cost a tenth or more), nor
// are plans that a sample would slow by more than kSampleShare.
constexpr double kLeastSampledPlacements = 60.0 * kSampleColumns * kSampleRows * kSampleStrips;
constexpr double kSampleShare = 0.02;

// The part of the blocks of placements that the bound over cells of `shape` leaves in the
// strips (strip i at i + 1 fifths of the width, and of the height in the order 2, 4, 1, 3);
// negative when storage ran out.
double SampleCellSurvivors(const ScanInput& in, PruneShape shape) {
  const std::int32_t columns = in.source.width - in.templateWidth + 1;
  const std::int32_t rows = in.source.height - in.templateHeight + 1;
  const std::int32_t sampleColumns = std::min(columns, kSampleColumns);
  const std::int32_t sampleRows = std::min(rows, kSampleRows);
  constexpr std::int32_t kRowFifths[kSampleStrips] = {2, 4, 1, 3};
  PruneCounts counts;
  counts.boundsOnly = true;
  std::vector<MatchCandidate> ignored;
  for (std::int32_t i = 0; i < kSampleStrips; ++i) {
    ScanInput strip = in;
    strip.best = nullptr;
    strip.threads = 1;
    const std::int32_t x =
        static_cast<std::int32_t>(static_cast<std::int64_t>(columns - sampleColumns) * (i + 1) / 5);
    const std::int32_t y =
        static_cast<std::int32_t>(static_cast<std::int64_t>(rows - sampleRows) * kRowFifths[i] / 5);
    strip.source = ImageView{in.source.Row(y) + x, in.templateWidth + sampleColumns - 1,
                             in.templateHeight + sampleRows - 1, in.source.stride};
    if (!ScanDirect(strip, ignored, shape, &counts)) return -1;
  }
  const std::int64_t blocks = counts.blocks;
  return blocks == 0 ? 0.0 : static_cast<double>(counts.survivors) / blocks;
}

// The plan, or the scan with the bound over cells where a sample of the source says that it
// is the faster by a fifth: cells of 16, and where they leave more than kFewSurvivors of the
// blocks (cells of 8 cost four times as much, so only then can they be the cheaper) cells of 8,
// the cheaper of the two.
constexpr double kFewSurvivors = 0.05;

ScanPlan WithCellPruning(const ScanInput& in, ScanPlan plan, std::int32_t threads) {
  if (!(in.threshold > 0) || !std::isfinite(in.threshold) ||
      static_cast<double>(in.source.width - in.templateWidth + 1) *
              (in.source.height - in.templateHeight + 1) <
          kLeastSampledPlacements)
    return plan;
  const std::int32_t W = in.source.width, H = in.source.height, w = in.templateWidth,
                     h = in.templateHeight;
  const double beat = CellPruningBeats(plan);
  ScanPlan best = plan;
  double bestNs = beat;
  for (std::int32_t side : {16, 8}) {
    const PruneShape shape = ChooseCellShape(w, h, in.threshold, side);
    if (shape.levels == 0) continue;
    // Not sampled where even a bound that leaves nothing would not pay, nor where the sample
    // would cost more than kSampleShare of the plan (each strip's placements at three times
    // the scan's cost a placement, for its boxes beyond the strip: on a team, or on small
    // sources, a sample on one thread weighs more).
    if (!(EstimateCellPrunedNs(W, H, w, h, shape, 0.0, threads, *in.kernels) < bestNs)) continue;
    const double sampleNs = 3.0 * kSampleStrips *
                            EstimateCellPrunedNs(w + kSampleColumns - 1, h + kSampleRows - 1, w, h,
                                                 shape, 0.0, 1, *in.kernels);
    if (sampleNs > kSampleShare * plan.estimatedNs) continue;
    const double survivors = SampleCellSurvivors(in, shape);
    if (survivors < 0) return plan;
    const double ns = EstimateCellPrunedNs(W, H, w, h, shape, survivors, threads, *in.kernels);
    if (ns < bestNs) {
      best.strategy = ScanStrategy::kPruned;
      best.prune = shape;
      best.threads = threads;
      best.estimatedNs = bestNs = ns;
    }
    if (survivors <= kFewSurvivors) break;
  }
  return best;
}

}  // namespace

bool ScanCorrelation(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN: nothing to find (nor a best placement asked for).
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const std::int32_t team = TeamSize(in.threads);
  return RunPlan(in, WithCellPruning(in, PlanGreyScan(in, team), team), candidates);
}

}  // namespace imgseek
