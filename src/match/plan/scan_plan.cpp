#include "match/plan/scan_plan.h"

#include <algorithm>
#include <cmath>

#include "match/core/mode_stats.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_tile_grid.h"

namespace imgseek {
namespace {

// Estimated costs, in nanoseconds, measured on 1920 x 1080 searches on one core. The integer
// scan costs about N / kLaneMacsPerNs + kLaneNsPerPlacement per placement with 32-byte vectors
// (the rate scales with the vector width). A tile pair of M = 2^L points costs about M (L + kFftFixedStages) times
// kFftNsPerPointStage[L]: fixed costs weigh on small tiles, and from 512 x 256 on the four
// arrays (32 bytes a point) no longer stay near the core. Scoring adds
// kFftScoreNsPerPlacement. With these, one thread at 1920 x 1080 moves to the transforms from
// templates of about 28 x 28 on.
constexpr double kLaneMacsPerNs = 55.0;
constexpr double kLaneNsPerPlacement = 10.0;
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


// Estimated costs on one core, in nanoseconds per point and stage (log2 of the points) of a
// tile: a pair's forward transform, and one use (product, inverse, rounding into two blocks),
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
  const double laneRate = kLaneMacsPerNs * kernels.vectorBytes / 32 * (bytes ? 2 : 1);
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

FftTiles ChooseFftTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels, std::int32_t channels,
                        std::int32_t maskRuns) {
  threads = std::max(threads, 1);
  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  const double placements = static_cast<double>(W - w + 1) * (H - h + 1);
  const double perThread = std::ceil(placements / threads);
  // The runs' window sums: each run reads two prefix sums a channel and one of the squares.
  const bool grey = channels == 1 && maskRuns == 0;
  const double integerCost = channels * EstimateIntegerScanNs(W, H, w, h, threads, kernels, grey) +
                             perThread * maskRuns * (channels + 1) * kMaskRunNs;
  // Transforms a tile pair: a forward one a plane, one inverse for the cross terms and, with a
  // mask, one forward of the squares and an inverse for each window sum.
  const double halves = maskRuns > 0 ? 2 * channels + 3 : channels + 1;
  // Where the two are close the estimate cannot tell them apart (on a shared machine the
  // measurements behind it vary by a tenth or more): the transforms must promise a fifth less.
  FftTiles best;
  double bestCost = 0.8 * integerCost;
  for (std::int32_t nx = PowerOfTwoAtLeast(w); nx <= kMaxTileSide; nx *= 2) {
    for (std::int32_t ny = PowerOfTwoAtLeast(h); ny <= kMaxTileSide; ny *= 2) {
      if (channels * FftErrorBound(nx, ny, n) > kFftMaxError) continue;
      const FftGrid g = MakeFftGrid(W, H, w, h, nx, ny);
      const double m = static_cast<double>(nx) * ny;
      // A forward or an inverse transform is about half of a correlation.
      const double pairCost = CorrelationNs(nx, ny) * halves / 2;
      const double cost = (CeilDivide(g.pairs, threads) + 1) * pairCost + m * kFftFreshNsPerPoint +
                          perThread * kFftScoreNsPerPlacement;
      if (cost < bestCost) best = {nx, ny}, bestCost = cost;
      if (ny >= H) break;  // taller tiles would only add rows of zeros
    }
    if (nx >= W) break;
  }
  return best;
}

FftTiles ChooseModeFftTiles(const ModeScanInput& in, std::int32_t threads) {
  const std::int32_t runs =
      in.templ.mask == nullptr ? 0 : static_cast<std::int32_t>(MaskRuns(in.templ).size());
  return ChooseFftTiles(in.planes[0].width, in.planes[0].height, in.templ.width, in.templ.height, threads,
                        *in.kernels, in.templ.channels, runs);
}

double EstimateSplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                       FftSplit split, std::int32_t threads) {
  const FftSplitPlan p = MakeFftSplitPlan(W, H, w, h, split);
  const double m = static_cast<double>(split.nx) * split.ny;
  const std::int32_t stages = static_cast<std::int32_t>(std::lround(std::log2(m)));
  const double forward = m * stages * PerPointStage(kForwardNsPerPointStage, stages);
  const double use = m * stages * PerPointStage(kUseNsPerPointStage, stages);
  const double groups = static_cast<double>(p.x.groups) * p.y.groups;
  const double chunks = static_cast<double>(CeilDivide(p.x.subs, p.x.chunkSubs)) * CeilDivide(p.y.subs, p.y.chunkSubs);
  const double subs = static_cast<double>(p.x.subs) * p.y.subs;
  const double pairUses = static_cast<double>(p.x.blocks) * p.y.blocks * subs / 2;
  const double pairsPerPhase =
      std::ceil((p.x.groupBlocks + p.x.chunkSubs - 1) / 2.0) * (p.y.groupBlocks + p.y.chunkSubs - 1);
  const double transforms = pairUses * use + (groups * chunks * pairsPerPhase + groups * subs) * forward;
  const double placements = static_cast<double>(p.x.placements) * p.y.placements;
  const double sums = groups * CeilDivide(static_cast<std::int64_t>(p.y.groupBlocks) * p.y.step, kFftSplitScoreRows) *
                      static_cast<double>(p.x.groupBlocks * split.stepX + w) * h;
  return (transforms + placements * kScoreNsPerPlacement + sums * kColumnSumNsPerPixel) /
         std::max(threads, 1);
}


FftSplit ChooseFftSplit(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels) {
  // A template that one transform holds within the bound is ChooseFftTiles' to judge.
  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  for (std::int32_t nx = 16; nx <= 1024; nx *= 2)
    for (std::int32_t ny = 16; ny <= 1024; ny *= 2)
      if (nx >= w && ny >= h && FftErrorBound(nx, ny, n) <= kFftMaxError) return {};
  // As in ChooseFftTiles: the transforms must promise a fifth less than the integer scan.
  double bestCost = 0.8 * EstimateIntegerScanNs(W, H, w, h, threads, kernels);
  FftSplit best;
  for (std::int32_t nx = 16; nx <= 1024; nx *= 2) {
    for (std::int32_t ny = 16; ny <= 1024; ny *= 2) {
      // Per axis: the whole template in one sub-template, or halves of the tile.
      const std::int32_t stepsX[] = {nx - w + 1, nx / 2}, stepsY[] = {ny - h + 1, ny / 2};
      for (std::int32_t sx : stepsX) {
        for (std::int32_t sy : stepsY) {
          const FftSplit s{nx, ny, sx, sy};
          if (!FftSplitFits(w, h, s)) continue;
          const double cost = EstimateSplitNs(W, H, w, h, s, threads);
          if (cost < bestCost) best = s, bestCost = cost;
        }
      }
      if (ny >= 2 * H) break;  // taller tiles would only add rows of zeros
    }
    if (nx >= 2 * W) break;
  }
  return best;
}

ScanPlan PlanGreyScan(const ScanInput& in, std::int32_t threads) {
  ScanPlan plan;
  // Large templates: exact transforms of tiles, where they are estimated faster.
  plan.tiles = ChooseFftTiles(in.source.width, in.source.height, in.templateWidth, in.templateHeight, threads,
                              *in.kernels);
  if (plan.tiles.nx > 0) {
    plan.strategy = ScanStrategy::kFftTiles;
    return plan;
  }
  // Templates beyond one transform's error bound: exact transforms of sub-templates.
  plan.split = ChooseFftSplit(in.source.width, in.source.height, in.templateWidth, in.templateHeight, threads,
                              *in.kernels);
  if (plan.split.nx > 0) plan.strategy = ScanStrategy::kFftSplit;
  return plan;
}

ScanPlan PlanModeScan(const ModeScanInput& in, std::int32_t threads) {
  ScanPlan plan;
  plan.tiles = ChooseModeFftTiles(in, threads);
  if (plan.tiles.nx > 0) plan.strategy = ScanStrategy::kFftTiles;
  return plan;
}

}  // namespace imgseek
