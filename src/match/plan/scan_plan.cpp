#include "match/plan/scan_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "match/core/mode_stats.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_split_mode_scan.h"
#include "match/fft/fft_tile_grid.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {
namespace {

// Estimated costs, in nanoseconds, measured on 1920 x 1080 searches on one core. The integer
// scan costs about N / kLaneMacsPerNs + kLaneNsPerPlacement per placement with 32-byte vectors
// (the rate scales with the vector width). A tile pair of M = 2^L points costs about M (L +
// kFftFixedStages) times kFftNsPerPointStage[L]: fixed costs weigh on small tiles, and from 512 x
// 256 on the four arrays (32 bytes a point) no longer stay near the core. Scoring adds
// kFftScoreNsPerPlacement. With these, one thread at 1920 x 1080 moves to the transforms from
// templates of about 28 x 28 on.
constexpr double kLaneMacsPerNs = 55.0;
constexpr double kLaneNsPerPlacement = 10.0;
// Templates beyond kMaxLanePixels (182 x 182 and up) take the per-window dot products, one
// placement at a time: 26 to 30 multiply-adds a nanosecond measured on one core for sides of
// 192 to 256 in 1000 x 1000 sources, whatever the vector width; at the lanes' rate the model
// put the direct scan 4 times too fast there and took it on many threads, where the
// transforms ran faster on one. (No table's windows run faster than its lanes.)
constexpr double kWindowMacsPerNs = 26.0;
constexpr double kFftFixedStages = 6.0;
constexpr double kFftScoreNsPerPlacement = 3.0;
// A masked window sum costs about this per run and sum (measured on 24 x 24 and 64 x 64 discs).
constexpr double kMaskRunNs = 0.6;
// For L <= 12, 13, .., 19, >= 20.
constexpr double kFftNsPerPointStage[] = {1.0, 0.9, 0.85, 0.8, 0.85, 1.5, 1.4, 1.6, 2.0};
// Each call also transforms the template once, on one thread, and each thread touches its four
// fresh arrays (32 bytes a point) for the first time: about 2 ns a point.
constexpr double kFftFreshNsPerPoint = 2.0;

double FftNsPerPointStage(std::int32_t stages) {
  return kFftNsPerPointStage[std::min(8, std::max(0, stages - 12))];
}

// The estimated time of one tile pair's correlation (a forward and an inverse transform) on
// nx x ny tiles.
double CorrelationNs(std::int32_t nx, std::int32_t ny) {
  const double m = static_cast<double>(nx) * ny;
  const std::int32_t stages = static_cast<std::int32_t>(std::lround(std::log2(m)));
  return m * (stages + kFftFixedStages) * FftNsPerPointStage(stages);
}

// Larger tiles were slower in every case measured, and would hold 134 MB per thread.
constexpr std::int32_t kMaxTileSide = 1024;
// Below this the fixed costs per tile dominate.
constexpr std::int32_t kMinTileSide = 16;

// The least tile side of at least v (and kMinTileSide); above kMaxTileSide when none fits.
std::int32_t PowerOfTwoAtLeast(std::int32_t v) {
  std::int32_t p = kMinTileSide;
  while (p < v && p <= kMaxTileSide) p *= 2;
  return p;
}

// The split scan's costs on one core, in nanoseconds per point and stage (log2 of the points)
// of a tile: a pair's forward transform, and one use (product, inverse, rounding into two blocks),
// for L <= 12, 13, .., >= 20, measured on this path's own functions (on a shared machine; from
// 1024 x 512 on, the arrays no longer stay near the core); scoring per placement, and column
// sums per pixel.
constexpr double kForwardNsPerPointStage[] = {0.33, 0.26, 0.26, 0.26, 0.26, 0.26, 0.27, 0.32, 0.47};
constexpr double kUseNsPerPointStage[] = {0.3, 0.23, 0.24, 0.24, 0.23, 0.24, 0.25, 0.33, 0.39};
constexpr double kScoreNsPerPlacement = 4.0;
constexpr double kColumnSumNsPerPixel = 0.5;

double PerPointStage(const double* table, std::int32_t stages) {
  return table[std::min(8, std::max(0, stages - 12))];
}

}  // namespace

double EstimateIntegerScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                             std::int32_t threads, const MatchKernels& kernels, bool grey) {
  const double n = static_cast<double>(w) * h;
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  // Measured here: with the byte dot products the direct path and the transforms cross near
  // 44 x 44 on one thread and on 13, as twice the pairs' rate puts them.
  const bool bytes = grey && kernels.correlateBytes != nullptr;
  double laneRate = kLaneMacsPerNs * kernels.vectorBytes / 32 * (bytes ? 2 : 1);
  // Beyond the lanes' range the scan takes one window at a time, at a rate of its own.
  if (n > kMaxLanePixels) laneRate = std::min(laneRate, kWindowMacsPerNs);
  return std::ceil(placements / std::max(threads, 1)) * (n / laneRate + kLaneNsPerPlacement);
}

double EstimateSharedFftTemplateNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                                   std::int32_t largestW, std::int32_t largestH, FftTiles tiles,
                                   std::int32_t threads) {
  threads = std::max(threads, 1);
  const FftGrid g = MakeFftGrid(W, H, largestW, largestH, tiles.nx, tiles.ny);
  // The inverse transform alone: half of a correlation.
  const double inverseCost = CorrelationNs(tiles.nx, tiles.ny) / 2;
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  return (CeilDivide(g.pairs, threads) + 1) * inverseCost +
         std::ceil(placements / threads) * kFftScoreNsPerPlacement;
}

double EstimateFftTilesNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                          FftTiles tiles, std::int32_t threads, std::int32_t channels,
                          std::int32_t maskRuns) {
  threads = std::max(threads, 1);
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  const double perThread = std::ceil(placements / threads);
  // Transforms a tile pair: a forward one a plane, one inverse for the cross terms and, with a
  // mask, one forward of the squares and an inverse for each window sum.
  const double halves = maskRuns > 0 ? 2 * channels + 3 : channels + 1;
  const FftGrid g = MakeFftGrid(W, H, w, h, tiles.nx, tiles.ny);
  const double m = static_cast<double>(tiles.nx) * tiles.ny;
  // A forward or an inverse transform is about half of a correlation.
  const double pairCost = CorrelationNs(tiles.nx, tiles.ny) * halves / 2;
  return (CeilDivide(g.pairs, threads) + 1) * pairCost + m * kFftFreshNsPerPoint +
         perThread * kFftScoreNsPerPlacement;
}

namespace {

// The integer scan's estimated time with `channels` planes and a mask of `maskRuns` runs.
double IntegerCost(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                   std::int32_t threads, const MatchKernels& kernels, std::int32_t channels,
                   std::int32_t maskRuns) {
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  const double perThread = std::ceil(placements / threads);
  // The runs' window sums: each run reads two prefix sums a channel and one of the squares.
  const bool grey = channels == 1 && maskRuns == 0;
  return channels * EstimateIntegerScanNs(W, H, w, h, threads, kernels, grey) +
         perThread * maskRuns * (channels + 1) * kMaskRunNs;
}

// The tiles with the least estimated time, and that time in `cost` (infinite, and no tiles,
// when no tile size keeps the bound).
FftTiles CheapestTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                       std::int32_t threads, std::int32_t channels, std::int32_t maskRuns,
                       double& cost) {
  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  FftTiles best;
  cost = std::numeric_limits<double>::infinity();
  for (std::int32_t nx = PowerOfTwoAtLeast(w); nx <= kMaxTileSide; nx *= 2) {
    for (std::int32_t ny = PowerOfTwoAtLeast(h); ny <= kMaxTileSide; ny *= 2) {
      if (channels * FftErrorBound(nx, ny, n) > kFftMaxError) continue;
      const double tileCost = EstimateFftTilesNs(W, H, w, h, {nx, ny}, threads, channels, maskRuns);
      if (tileCost < cost) best = {nx, ny}, cost = tileCost;
      if (ny >= H) break;  // taller tiles would only add rows of zeros
    }
    if (nx >= W) break;
  }
  return best;
}

// What a split's phases take: its geometry, the time of one forward transform and of one use
// of a spectrum, the phases, and each phase's tile pairs, sub-template spectra and uses a pair.
struct SplitPhases {
  FftSplitPlan p;
  double forward = 0, use = 0, groups = 0, phases = 0, usesPerPair = 0;
  std::int32_t pairsPerPhase = 0, spectraPerPhase = 0;
};

SplitPhases MeasureSplitPhases(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                               FftSplit split) {
  SplitPhases s;
  s.p = MakeFftSplitPlan(W, H, w, h, split);
  const FftSplitPlan& p = s.p;
  const double m = static_cast<double>(split.nx) * split.ny;
  const std::int32_t stages = static_cast<std::int32_t>(std::lround(std::log2(m)));
  s.forward = m * stages * PerPointStage(kForwardNsPerPointStage, stages);
  s.use = m * stages * PerPointStage(kUseNsPerPointStage, stages);
  s.groups = static_cast<double>(p.x.groups) * p.y.groups;
  const double chunks = static_cast<double>(CeilDivide(p.x.subs, p.x.chunkSubs)) *
                        CeilDivide(p.y.subs, p.y.chunkSubs);
  const double subs = static_cast<double>(p.x.subs) * p.y.subs;
  const double pairUses = static_cast<double>(p.x.blocks) * p.y.blocks * subs / 2;
  s.pairsPerPhase =
      CeilDivide(p.x.groupBlocks + p.x.chunkSubs - 1, 2) * (p.y.groupBlocks + p.y.chunkSubs - 1);
  s.spectraPerPhase = p.x.chunkSubs * p.y.chunkSubs;
  s.phases = s.groups * chunks;
  s.usesPerPair = pairUses / (s.phases * s.pairsPerPhase);
  return s;
}

// The split scan's estimated time when each tile pair takes `forwards` spectra (one a source
// plane, and with a mask one or two of the summed squares), each met sub-template `uses`
// correlations (one a channel, and with a mask one more a channel and those of the squares)
// from `images` sub-template spectra a forward on average, and scoring takes `channels` planes.
double SplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h, FftSplit split,
               std::int32_t threads, std::int32_t forwards, std::int32_t uses, double images,
               std::int32_t channels) {
  threads = std::max(threads, 1);
  const SplitPhases phasesOf = MeasureSplitPhases(W, H, w, h, split);
  const FftSplitPlan& p = phasesOf.p;
  const double forward = phasesOf.forward, use = phasesOf.use, groups = phasesOf.groups;
  const double phases = phasesOf.phases, usesPerPair = phasesOf.usesPerPair;
  const std::int32_t pairsPerPhase = phasesOf.pairsPerPhase;
  const std::int32_t spectraPerPhase = phasesOf.spectraPerPhase;
  // Each step of the scan is one team call over its items: a step of fewer items than threads
  // takes as long as one item, so the items, not the threads, bound the parallel part.
  const double transforms =
      phases * forwards *
      (std::ceil(spectraPerPhase * images / threads) * forward +
       CeilDivide(pairsPerPhase, threads) *
           (forward + usesPerPair * (static_cast<double>(uses) / forwards) * use));
  const std::int32_t scoreItems =
      CeilDivide(static_cast<std::int64_t>(p.y.groupBlocks) * p.y.step, kFftSplitScoreRows);
  const double placementsPerItem =
      static_cast<double>(p.x.placements) * p.y.placements / (groups * scoreItems);
  const double sumsPerItem = static_cast<double>(p.x.groupBlocks * split.stepX + w) * h * channels;
  const double scoring =
      groups * CeilDivide(scoreItems, threads) *
      (placementsPerItem * kScoreNsPerPlacement * channels + sumsPerItem * kColumnSumNsPerPixel);
  return transforms + scoring;
}

// The window sums under a mask in passes of their own: each tile pair takes a forward transform
// of each of `planes` planes and, with `squares`, one or two of the summed squares, each met
// sub-template (of the mask) one use a forward, every forward's pairs of a phase in one step,
// and the mask's spectra once a phase. Scoring is the cross terms' split's.
double SumsNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h, FftSplit split,
              std::int32_t threads, std::int32_t channels, std::int32_t planes, bool squares) {
  threads = std::max(threads, 1);
  const std::int32_t forwards = planes + (squares ? FftSplitSquareParts(w, h, split, channels) : 0);
  const SplitPhases s = MeasureSplitPhases(W, H, w, h, split);
  return s.phases * std::ceil(static_cast<double>(s.spectraPerPhase) / threads) * s.forward +
         s.phases * CeilDivide(static_cast<std::int64_t>(forwards) * s.pairsPerPhase, threads) *
             (s.forward + s.usesPerPair * s.use);
}

// The split with the least estimated time, and that time in `cost` (infinite, and no split,
// when none fits); with a mask, also the splits of the planes' window sums (`sums`: the same
// split, where they share the cross terms' transforms, or one of their own) and of the summed
// squares' (`squares`, which share no transforms).
FftSplit CheapestSplit(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                       std::int32_t threads, std::int32_t channels, bool masked, double& cost,
                       FftSplit* sums = nullptr, FftSplit* squares = nullptr) {
  const double infinity = std::numeric_limits<double>::infinity();
  FftSplit bestShared, bestApart, bestSums, bestSquares, bestBoth;
  double sharedCost = infinity, apartCost = infinity, sumsCost = infinity, squaresCost = infinity,
         bothCost = infinity;
  for (std::int32_t nx = 16; nx <= 1024; nx *= 2) {
    for (std::int32_t ny = 16; ny <= 1024; ny *= 2) {
      // Per axis: the whole template in one sub-template, or halves of the tile.
      const std::int32_t stepsX[] = {nx - w + 1, nx / 2}, stepsY[] = {ny - h + 1, ny / 2};
      for (std::int32_t sx : stepsX) {
        for (std::int32_t sy : stepsY) {
          const FftSplit s{nx, ny, sx, sy};
          if (masked && FftSumsSplitFits(w, h, s)) {
            const double c = SumsNs(W, H, w, h, s, threads, channels, channels, false);
            if (c < sumsCost) bestSums = s, sumsCost = c;
            const double q = SumsNs(W, H, w, h, s, threads, channels, 0, true);
            if (q < squaresCost) bestSquares = s, squaresCost = q;
            // Both on one split: their pairs of a phase in one step.
            const double b = SumsNs(W, H, w, h, s, threads, channels, channels, true);
            if (b < bothCost) bestBoth = s, bothCost = b;
          }
          if (!FftSplitFits(w, h, s)) continue;
          const double crossCost = EstimateModeSplitNs(W, H, w, h, s, threads, channels, false);
          if (crossCost < apartCost) bestApart = s, apartCost = crossCost;
          if (!masked) continue;
          // The cross terms with the planes' sums.
          const double c = SplitNs(W, H, w, h, s, threads, channels, 2 * channels, 2, channels);
          if (c < sharedCost) bestShared = s, sharedCost = c;
        }
      }
      if (ny >= 2 * H) break;  // taller tiles would only add rows of zeros
    }
    if (nx >= 2 * W) break;
  }
  if (!masked) {
    cost = apartCost;
    return bestApart;
  }
  // The planes' sums from the cross terms' transforms, on a split of their own, or with the
  // squares on one.
  FftSplit best = bestShared, chosenSums = bestShared, chosenSquares = bestSquares;
  cost = sharedCost + squaresCost;
  if (apartCost + sumsCost + squaresCost < cost)
    cost = apartCost + sumsCost + squaresCost, best = bestApart, chosenSums = bestSums;
  if (apartCost + bothCost < cost)
    cost = apartCost + bothCost, best = bestApart, chosenSums = chosenSquares = bestBoth;
  if (sums != nullptr) *sums = chosenSums;
  if (squares != nullptr) *squares = chosenSquares;
  return best;
}

// Where two estimates are close the model cannot tell them apart (on a shared machine the
// measurements behind it vary by a tenth or more): a strategy with more machinery replaces the
// plainer one only when it promises a fifth less.
constexpr double kMargin = 0.8;

// Whether a tile of at most kMaxTileSide a side holds a w x h template within the bound.
bool OneTransformHolds(std::int32_t w, std::int32_t h) {
  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  for (std::int32_t nx = 16; nx <= kMaxTileSide; nx *= 2)
    for (std::int32_t ny = 16; ny <= kMaxTileSide; ny *= 2)
      if (nx >= w && ny >= h && FftErrorBound(nx, ny, n) <= kFftMaxError) return true;
  return false;
}

// The split's estimate and the tiles' come from measurements of different ages and differ in
// scale: side by side (sources of 1000 and 2000 pixels a side, templates of 64 to 256, one
// thread) the tiles ran in 0.17 to 0.48 of their estimate and the split in 1.0 to 1.6 of its
// own. Against the tiles the split is weighed at this many times its estimate.
constexpr double kSplitAgainstTiles = 4.0;

// A plan on fewer threads is taken where its estimate is within this of the team's.
constexpr double kFewerThreadsSlack = 1.05;

// What the plan is for: a search of a w x h template of `channels` planes, masked by `maskRuns`
// runs (0: none), on a W x H source.
struct Search {
  std::int32_t W, H, w, h, channels, maskRuns;
  const MatchKernels* kernels;
};

// The plan for `threads` threads.
ScanPlan PlanFor(const Search& f, std::int32_t threads) {
  const std::int32_t W = f.W, H = f.H, w = f.w, h = f.h, channels = f.channels;
  const bool masked = f.maskRuns > 0;
  ScanPlan plan;
  const double integerCost = IntegerCost(W, H, w, h, threads, *f.kernels, channels, f.maskRuns);
  plan.estimatedNs = integerCost;
  double tileCost, splitCost;
  // Large templates: exact transforms of tiles, where they are estimated faster.
  const FftTiles tiles = CheapestTiles(W, H, w, h, threads, channels, f.maskRuns, tileCost);
  if (tileCost < kMargin * integerCost)
    plan.strategy = ScanStrategy::kFftTiles, plan.tiles = tiles, plan.estimatedNs = tileCost;
  // Exact transforms of sub-templates: the only transforms beyond one transform's bound, and
  // the faster ones near it, where one transform holds the template only on tiles of a few
  // placements a side (from 248 pixels a side on, tiles of 256).
  FftSplit sums, squares;
  const FftSplit split =
      CheapestSplit(W, H, w, h, threads, channels, masked, splitCost, &sums, &squares);
  // Where a tile holds the template the split is weighed as the tiles are (at
  // kSplitAgainstTiles times its estimate), against whichever of the two others is taken: at its
  // own estimate it would take small templates from the integer scan (a 32 x 32 template in a
  // 1000 x 1000 source: 10 ms estimated and measured, against the integer scan's 4).
  const bool tilesHold = std::isfinite(tileCost);
  const double weighed = tilesHold ? kSplitAgainstTiles * splitCost : splitCost;
  if (weighed < kMargin * plan.estimatedNs)
    plan.strategy = ScanStrategy::kFftSplit, plan.split = split, plan.sumsSplit = sums,
    plan.squaresSplit = squares, plan.tiles = {}, plan.estimatedNs = weighed;
  return plan;
}

}  // namespace

FftTiles ChooseFftTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels, std::int32_t channels,
                        std::int32_t maskRuns) {
  threads = std::max(threads, 1);
  double cost;
  const FftTiles tiles = CheapestTiles(W, H, w, h, threads, channels, maskRuns, cost);
  return cost < kMargin * IntegerCost(W, H, w, h, threads, kernels, channels, maskRuns)
             ? tiles
             : FftTiles{};
}

FftTiles ChooseModeFftTiles(const ModeScanInput& in, std::int32_t threads) {
  const std::int32_t runs =
      in.templ.mask == nullptr ? 0 : static_cast<std::int32_t>(MaskRuns(in.templ).size());
  return ChooseFftTiles(in.planes[0].width, in.planes[0].height, in.templ.width, in.templ.height,
                        threads, *in.kernels, in.templ.channels, runs);
}

double EstimateSplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                       FftSplit split, std::int32_t threads) {
  return SplitNs(W, H, w, h, split, threads, 1, 1, 1, 1);
}

double EstimateModeSplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                           FftSplit split, std::int32_t threads, std::int32_t channels, bool masked,
                           FftSplit sums, FftSplit squares) {
  // Each plane's tile pairs, each met sub-template the template plane's; with a mask, the
  // planes' window sums, from the cross terms' transforms on the same split or in passes of
  // their own, and the squares' passes.
  if (!masked) return SplitNs(W, H, w, h, split, threads, channels, channels, 1, channels);
  if (sums.nx == 0) sums = split;
  if (squares.nx == 0) squares = sums;
  const double squaresNs = SumsNs(W, H, w, h, squares, threads, channels, 0, true);
  if (SameFftSplit(sums, split))
    return SplitNs(W, H, w, h, split, threads, channels, 2 * channels, 2, channels) + squaresNs;
  const double cross = SplitNs(W, H, w, h, split, threads, channels, channels, 1, channels);
  if (SameFftSplit(sums, squares))
    return cross + SumsNs(W, H, w, h, sums, threads, channels, channels, true);
  return cross + SumsNs(W, H, w, h, sums, threads, channels, channels, false) + squaresNs;
}

FftSplit ChooseFftSplit(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels) {
  // A template that one transform holds within the bound is the tiles' to judge.
  if (OneTransformHolds(w, h)) return {};
  threads = std::max(threads, 1);
  double cost;
  const FftSplit split = CheapestSplit(W, H, w, h, threads, 1, false, cost);
  return cost < kMargin * EstimateIntegerScanNs(W, H, w, h, threads, kernels) ? split : FftSplit{};
}

namespace {

// The estimated time of `plan`'s strategy, tiles or split on `threads` threads.
double StrategyNs(const Search& f, const ScanPlan& plan, std::int32_t threads) {
  if (plan.strategy == ScanStrategy::kFftTiles)
    return EstimateFftTilesNs(f.W, f.H, f.w, f.h, plan.tiles, threads, f.channels, f.maskRuns);
  if (f.channels == 1 && f.maskRuns == 0)
    return EstimateSplitNs(f.W, f.H, f.w, f.h, plan.split, threads);
  return EstimateModeSplitNs(f.W, f.H, f.w, f.h, plan.split, threads, f.channels, f.maskRuns > 0,
                             plan.sumsSplit, plan.squaresSplit);
}

ScanPlan PlanOnFewestThreads(const Search& f, std::int32_t threads) {
  threads = std::max(threads, 1);
  ScanPlan plan = PlanFor(f, threads);
  plan.threads = threads;
  if (plan.strategy == ScanStrategy::kDirect) return plan;
  // A few large transforms keep few threads busy: the others would only wait at each step
  // (on a busy machine, for processors the busy threads need). The fewest threads on which the
  // same tiles or split do about as well as on the team take the work.
  const double team = StrategyNs(f, plan, threads);
  for (std::int32_t t = 1; t < threads; ++t) {
    if (StrategyNs(f, plan, t) <= kFewerThreadsSlack * team) {
      plan.threads = t;
      break;
    }
  }
  return plan;
}

}  // namespace

namespace {

// The pruned scan's cost, as a part of the integer scan's: the rows of the partial cross term
// for every placement and the others for the blocks that survive (kPruneSurvivors of them at
// the rows ChoosePruneShape takes), and the window sums and bound, as many multiply-adds a
// placement as kPruneMacsPerPlacement. Fitted to one thread at 1920 x 1080 and 3840 x 2160,
// 8 x 8 to 128 x 128 templates at 0.8, 0.9 and 0.95: pruning loses to the direct scan up to
// 24 x 24 and to the transforms at 0.8, and wins at 0.9 and 0.95 from 48 x 48 on.
constexpr double kPruneSurvivors = 0.03;
constexpr double kPruneMacsPerPlacement = 500.0;

}  // namespace

PruneShape ChoosePruneShape(std::int32_t w, std::int32_t h, double threshold) {
  if (!(threshold > 0) || !std::isfinite(threshold) || h < 2 ||
      static_cast<std::int64_t>(w) * h > kMaxLanePixels)
    return {};
  // The bound drops a placement whose first k rows correlate by rho when, roughly, k / h
  // (1 - rho) > 1 - t: measured on 48 x 48 to 128 x 128 templates, k = h / 8 did best at
  // 0.95 and h / 4 at 0.9, 2.5 (1 - t) h rows; one strip (more strips cost more window sums
  // than they save).
  const double rows = std::ceil(2.5 * (1.0 - std::min(threshold, 1.0)) * h);
  const std::int32_t k = static_cast<std::int32_t>(std::max(1.0, std::min(rows, h / 2.0)));
  return {std::min(k, h - 1), 1};
}

double EstimatePrunedScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                            PruneShape shape, std::int32_t threads, const MatchKernels& kernels) {
  const double n = static_cast<double>(w) * h;
  const double part =
      (shape.rows + kPruneSurvivors * (h - shape.rows)) / h + kPruneMacsPerPlacement / n;
  return part * EstimateIntegerScanNs(W, H, w, h, threads, kernels);
}

namespace {

// The scan with bounds over cells, per placement, measured on one thread (AVX-512 VNNI, 1920 x
// 1080 photographs and screenshots, 48 x 48 to 128 x 128 templates, cells of 8 and 16): the
// window sums, the packing of rows and the boxes kCellFixedNs + kCellNsPerRow h, each cell
// kCellNsPerCell at the tables' 32 bytes (the AVX-512 tables count as the AVX2 one; more with
// narrower vectors), and a block left about kCellSurvivorPart of the integer scan's estimate (its
// blocks go by pairs of rows, and the estimate runs at about half of the measured rate). In the
// same runs the transforms and the pruned scan by rows took 0.27 to 0.30 of their estimates, so
// these times are put on their scale by kCellModelScale.
constexpr double kCellFixedNs = 2.8;
constexpr double kCellNsPerRow = 0.0025;
constexpr double kCellNsPerCell = 0.06;
constexpr double kCellSurvivorPart = 0.25;
constexpr double kCellModelScale = 3.5;
constexpr double kLeastCellThreshold = 0.85;
constexpr std::int32_t kLeastCellSide = 32;

// A side that divides `length` near `side` (from 3 / 4 to 5 / 4 of it), or `side` itself.
std::int32_t CellSide(std::int32_t length, std::int32_t side) {
  for (std::int32_t d = 0; d <= side / 4; ++d) {
    if (length % (side + d) == 0 && side + d <= length) return side + d;
    if (side - d >= 2 && length % (side - d) == 0) return side - d;
  }
  return side;
}

}  // namespace

PruneShape ChooseCellShape(std::int32_t w, std::int32_t h, double threshold, std::int32_t side) {
  PruneShape shape;
  // Below kLeastCellThreshold the bound leaves too many blocks to gain a fifth on the
  // transforms anywhere measured (at 0.8: 1.0x on 128 x 128 photographs at best).
  if (!(threshold >= kLeastCellThreshold) || !std::isfinite(threshold) ||
      static_cast<std::int64_t>(w) * h > kMaxLanePixels)
    return shape;
  const std::int32_t cw = CellSide(w, side), ch = CellSide(h, side);
  // At least 2 x 2 cells, within the bound's limits (kernels/cell_bound.h), on templates of 32
  // pixels a side or more (below, the direct scan's own cost is too small to gain a fifth on).
  if (w < kLeastCellSide || h < kLeastCellSide || w < 2 * cw || h < 2 * ch ||
      cw * ch > kMaxCellPixels || h / ch > kMaxCellRows)
    return shape;
  shape.levels = 1;
  shape.cellW[0] = cw, shape.cellH[0] = ch;
  return shape;
}

double EstimateCellPrunedNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                            PruneShape shape, double survivors, std::int32_t threads,
                            const MatchKernels& kernels) {
  threads = std::max(threads, 1);
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  double cells = 0;
  for (std::int32_t l = 0; l < shape.levels; ++l)
    cells += static_cast<double>(w / shape.cellW[l]) * (h / shape.cellH[l]);
  // On a team the bands are shorter: each placement row's share of the rows below its band
  // grows, and with it the whole cost (measured: 48 x 48 and 64 x 64 on 15 threads took 1.5
  // times the transforms' time, where on one thread they took 0.7).
  const double bands =
      (1.0 + (h - 1.0) / CellBandRows(H - h + 1, threads)) / (1.0 + (h - 1.0) / kCellBandRows);
  const double perPlacement =
      bands * (kCellFixedNs + kCellNsPerRow * h +
               cells * kCellNsPerCell * 32.0 / std::max(kernels.vectorBytes, 4));
  return kCellModelScale *
         (std::ceil(placements / threads) * perPlacement +
          survivors * kCellSurvivorPart * EstimateIntegerScanNs(W, H, w, h, threads, kernels));
}

double CellPruningBeats(const ScanPlan& plan) { return kMargin * plan.estimatedNs; }

namespace {

// The pruned scan where it promises a fifth less than `plan` (on `threads`).
ScanPlan WithPruning(const ScanInput& in, ScanPlan plan, std::int32_t threads) {
  const PruneShape shape = ChoosePruneShape(in.templateWidth, in.templateHeight, in.threshold);
  if (shape.rows == 0) return plan;
  const double pruned = EstimatePrunedScanNs(in.source.width, in.source.height, in.templateWidth,
                                             in.templateHeight, shape, threads, *in.kernels);
  if (!(pruned < kMargin * plan.estimatedNs)) return plan;
  ScanPlan p;
  p.strategy = ScanStrategy::kPruned;
  p.prune = shape;
  p.threads = threads;
  p.estimatedNs = pruned;
  return p;
}

}  // namespace

ScanPlan PlanGreyScan(const ScanInput& in, std::int32_t threads, bool pruning) {
  // The estimate is the team's, also where fewer threads take the transforms.
  const ScanPlan plan = PlanOnFewestThreads(
      {in.source.width, in.source.height, in.templateWidth, in.templateHeight, 1, 0, in.kernels},
      threads);
  return pruning ? WithPruning(in, plan, std::max(threads, 1)) : plan;
}

ScanPlan PlanModeScan(const ModeScanInput& in, std::int32_t threads) {
  const std::int32_t runs =
      in.templ.mask == nullptr ? 0 : static_cast<std::int32_t>(MaskRuns(in.templ).size());
  return PlanOnFewestThreads({in.planes[0].width, in.planes[0].height, in.templ.width,
                              in.templ.height, in.templ.channels, runs, in.kernels},
                             threads);
}

}  // namespace imgseek
