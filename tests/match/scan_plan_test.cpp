// The cost model's choices (no timing: what the model picks and what it estimates): the grey
// plan across one transform's bound keeps to transforms with no jump in its estimate, the
// integer scan's estimate beyond the lanes' range, and the threads a plan runs on.
#include "match/plan/scan_plan.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "match/fft/fft_split_mode_scan.h"
#include "match/kernels/correlation_rows.h"
#include "support/kernel_tables.h"

namespace imgseek {
namespace {

// A cost-model table with byte dot products (the grey scan's fastest rate), `vectorBytes` wide.
MatchKernels BytesKernels(std::int32_t vectorBytes) {
  MatchKernels bytes = test::CostModelKernels(vectorBytes);
  bytes.correlateBytes = [](const std::int32_t*, std::ptrdiff_t, const std::int32_t*, std::int32_t,
                            std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t,
                            const std::int32_t*, std::int32_t*, std::ptrdiff_t) {};
  return bytes;
}

ScanPlan GreyPlan(int W, int H, int w, int h, int threads, const MatchKernels& kernels) {
  ScanInput in;
  in.source = ImageView{nullptr, W, H, W};
  in.templateWidth = w, in.templateHeight = h;
  in.threshold = -1.0;
  in.kernels = &kernels;
  return PlanGreyScan(in, threads);
}

std::vector<MatchKernels> Tables() {
  return {test::CostModelKernels(16), test::CostModelKernels(32), BytesKernels(32),
          BytesKernels(64)};
}

// From 248 pixels a side one transform holds the template only on tiles of 256, a few
// placements a side: the split takes it, and the estimate grows smoothly into and out of it.
TEST(ScanPlan, GreyTemplatesNearOneTransformsBoundKeepToTransformsWithoutAJump) {
  for (const MatchKernels& kernels : Tables()) {
    for (int W : {1000, 1500, 2000}) {
      for (int threads : {1, 4, 15}) {
        double previous = 0;
        for (int side = 200; side <= 320; side += 4) {
          SCOPED_TRACE(testing::Message() << W << "x" << W << ", template " << side << ", threads "
                                          << threads << ", vectors " << kernels.vectorBytes
                                          << ", bytes " << (kernels.correlateBytes != nullptr));
          const ScanPlan plan = GreyPlan(W, W, side, side, threads, kernels);
          EXPECT_NE(ScanStrategy::kDirect, plan.strategy);
          if (plan.strategy == ScanStrategy::kFftSplit) {
            EXPECT_TRUE(FftSplitFits(side, side, plan.split));
          }
          if (previous > 0) {
            EXPECT_LT(plan.estimatedNs, 2 * previous);
          }
          previous = plan.estimatedNs;
        }
        for (int side : {248, 250, 252, 255, 256}) {
          SCOPED_TRACE(testing::Message()
                       << W << "x" << W << ", template " << side << ", threads " << threads);
          EXPECT_EQ(ScanStrategy::kFftSplit, GreyPlan(W, W, side, side, threads, kernels).strategy);
        }
      }
    }
  }
}

// Beyond kMaxLanePixels the integer scan takes one window at a time: its estimate per
// multiply-add jumps there, whatever the table's rate below it, and many threads no longer
// make it the grey plan of a 240 x 240 template in 1000 x 1000.
TEST(ScanPlan, TheIntegerScanBeyondTheLanesIsEstimatedAtTheWindowsRate) {
  for (const MatchKernels& kernels : Tables()) {
    const int below = 181, above = 182;  // 181^2 <= kMaxLanePixels < 182^2
    ASSERT_LE(below * below, kMaxLanePixels);
    ASSERT_GT(above * above, kMaxLanePixels);
    const double perMacBelow =
        EstimateIntegerScanNs(1000, 1000, below, below, 1, kernels) /
        (static_cast<double>(1000 - below + 1) * (1000 - below + 1) * below * below);
    const double perMacAbove =
        EstimateIntegerScanNs(1000, 1000, above, above, 1, kernels) /
        (static_cast<double>(1000 - above + 1) * (1000 - above + 1) * above * above);
    // Tables of 16-byte vectors take pairs at about the windows' rate already.
    if (kernels.vectorBytes > 16 || kernels.correlateBytes != nullptr)
      EXPECT_GT(perMacAbove, 1.5 * perMacBelow) << kernels.vectorBytes;
    else EXPECT_GE(perMacAbove, 0.9 * perMacBelow) << kernels.vectorBytes;
    for (int threads : {4, 15})
      EXPECT_NE(ScanStrategy::kDirect, GreyPlan(1000, 1000, 240, 240, threads, kernels).strategy)
          << threads;
  }
}

// A plan of a few large transforms runs on no more threads than keep them busy; a plan of many
// on the whole team; neither on more threads than the team has.
TEST(ScanPlan, RunsOnTheThreadsItsItemsKeepBusy) {
  const MatchKernels kernels = BytesKernels(64);
  const ScanPlan few = GreyPlan(1000, 1000, 240, 240, 15, kernels);
  ASSERT_NE(ScanStrategy::kDirect, few.strategy);
  EXPECT_LT(few.threads, 15);
  EXPECT_GE(few.threads, 1);
  const ScanPlan many = GreyPlan(3840, 2160, 128, 128, 15, kernels);
  ASSERT_EQ(ScanStrategy::kFftTiles, many.strategy);
  EXPECT_EQ(15, many.threads);
  EXPECT_EQ(1, GreyPlan(3840, 2160, 128, 128, 1, kernels).threads);
  // The integer scan keeps the team.
  EXPECT_EQ(15, GreyPlan(1920, 1080, 8, 8, 15, kernels).threads);
  // No plan for the team is estimated slower than the plan for one thread.
  for (int W : {1000, 2000})
    for (int side = 8; side <= 600; side += side < 64 ? 8 : 24) {
      const double team = GreyPlan(W, W, side, side, 15, kernels).estimatedNs;
      const double one = GreyPlan(W, W, side, side, 1, kernels).estimatedNs;
      EXPECT_LE(team, one) << W << " " << side;
    }
}

ScanPlan ModePlan(int W, int H, int w, int h, int channels, const std::vector<std::uint8_t>* mask,
                  int threads, const MatchKernels& kernels) {
  ModeScanInput in;
  for (int c = 0; c < channels; ++c) in.planes[c] = ImageView{nullptr, W, H, W};
  in.templ.width = w, in.templ.height = h, in.templ.channels = channels;
  in.templ.mask = mask != nullptr ? mask->data() : nullptr;
  in.kernels = &kernels;
  return PlanModeScan(in, threads);
}

// A disc of ones in a w x h mask: one run a row.
std::vector<std::uint8_t> Disc(int w, int h) {
  std::vector<std::uint8_t> m(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double dx = x - (w - 1) / 2.0, dy = y - (h - 1) / 2.0;
      m[static_cast<std::size_t>(y) * w + x] = dx * dx + dy * dy <= w * h / 4.0 ? 1 : 0;
    }
  return m;
}

// Colour and masked templates beyond one transform's bound (from about 250 pixels a side in
// colour) take the split, as the grey ones: no size falls back to the integer scan, whose cost
// grows with the template's area, and the estimate grows without a jump.
TEST(ScanPlan, ColourAndMaskedTemplatesBeyondOneTransformTakeTheSplit) {
  const MatchKernels kernels = test::CostModelKernels(32);
  for (int channels : {1, 3}) {
    for (bool masked : {false, true}) {
      if (channels == 1 && !masked) continue;
      for (int threads : {1, 4, 15}) {
        double previous = 0;
        for (int side = 160; side <= 1000; side += side < 320 ? 8 : 80) {
          SCOPED_TRACE(testing::Message() << "template " << side << ", channels " << channels
                                          << ", masked " << masked << ", threads " << threads);
          const std::vector<std::uint8_t> mask = Disc(side, side);
          const ScanPlan plan = ModePlan(2000, 2000, side, side, channels, masked ? &mask : nullptr,
                                         threads, kernels);
          EXPECT_NE(ScanStrategy::kDirect, plan.strategy);
          if (plan.strategy == ScanStrategy::kFftSplit) {
            EXPECT_TRUE(FftSplitFits(side, side, plan.split));
            // With a mask, the window sums' splits: the cross terms' or their own, within the
            // sums' bound.
            if (masked) {
              EXPECT_TRUE(FftSumsSplitFits(side, side, plan.sumsSplit));
              EXPECT_TRUE(FftSumsSplitFits(side, side, plan.squaresSplit));
            }
          }
          if (previous > 0) {
            EXPECT_LT(plan.estimatedNs, 2 * previous);
          }
          previous = plan.estimatedNs;
        }
      }
    }
  }
  // Few placements: the integer scan still.
  EXPECT_EQ(ScanStrategy::kDirect,
            ModePlan(1001, 1001, 1000, 1000, 3, nullptr, 15, kernels).strategy);
}

// The pruned scan is weighed only at a positive finite threshold, and only when pruning is
// asked for: at any other the plan is the one it was (threshold -1 takes the unpruned path);
// a best placement asked for changes nothing (a miss takes a second pass); and where pruning
// is taken it names rows within the template.
TEST(ScanPlan, PrunesOnlyAtPositiveFiniteThresholds) {
  for (const MatchKernels& kernels : Tables()) {
    for (int side : {8, 24, 48, 64, 128}) {
      for (int threads : {1, 15}) {
        SCOPED_TRACE(testing::Message() << "template " << side << ", threads " << threads
                                        << ", vector " << kernels.vectorBytes);
        const ScanPlan plain = GreyPlan(1920, 1080, side, side, threads, kernels);
        ASSERT_NE(ScanStrategy::kPruned, plain.strategy);
        ScanInput in;
        in.source = ImageView{nullptr, 1920, 1080, 1920};
        in.templateWidth = side, in.templateHeight = side;
        in.kernels = &kernels;
        BestPlacement best;
        for (double threshold : {-1.0, 0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity()}) {
          in.threshold = threshold;
          const ScanPlan p = PlanGreyScan(in, threads);
          EXPECT_EQ(plain.strategy, p.strategy) << threshold;
          EXPECT_EQ(plain.threads, p.threads) << threshold;
        }
        for (double threshold : {0.5, 0.8, 0.9, 0.95, 1.0}) {
          in.threshold = threshold;
          in.best = nullptr;
          const ScanPlan p = PlanGreyScan(in, threads);
          const ScanPlan unpruned = PlanGreyScan(in, threads, /*pruning=*/false);
          EXPECT_EQ(plain.strategy, unpruned.strategy) << threshold;
          EXPECT_EQ(plain.threads, unpruned.threads) << threshold;
          in.best = &best;
          const ScanPlan withBest = PlanGreyScan(in, threads);
          EXPECT_EQ(p.strategy, withBest.strategy) << threshold;
          EXPECT_EQ(p.prune.rows, withBest.prune.rows) << threshold;
          if (p.strategy != ScanStrategy::kPruned) continue;
          EXPECT_GE(p.prune.rows, 1);
          EXPECT_LT(p.prune.rows, side);
          EXPECT_GT(side, 24) << "pruning does not pay on small templates";
        }
      }
    }
  }
  // Where it pays: a 48 x 48 template at 0.95 on one thread with 64-byte byte dot products.
  ScanInput in;
  in.source = ImageView{nullptr, 1920, 1080, 1920};
  in.templateWidth = 48, in.templateHeight = 48;
  const MatchKernels kernels = BytesKernels(64);
  in.kernels = &kernels;
  in.threshold = 0.95;
  EXPECT_EQ(ScanStrategy::kPruned, PlanGreyScan(in, 1).strategy);
}

// The bound over cells: only from 0.85 on and within the lanes, at least 2 x 2 cells of at most
// 256 pixels, sides that divide the template where one near the side asked for does; its
// estimate grows with the blocks that it leaves.
TEST(ScanPlan, CellShapesAndTheirEstimates) {
  for (double threshold : {-1.0, 0.0, 0.5, 0.8, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()})
    EXPECT_EQ(0, ChooseCellShape(64, 64, threshold, 16).levels) << threshold;
  EXPECT_EQ(0, ChooseCellShape(200, 200, 0.9, 16).levels) << "beyond the lanes";
  EXPECT_EQ(0, ChooseCellShape(20, 20, 0.9, 16).levels) << "fewer than 2 x 2 cells";
  struct Expected {
    int w, h, side, cw, ch;
  };
  for (const Expected& e :
       {Expected{48, 48, 16, 16, 16}, Expected{80, 60, 16, 16, 15}, Expected{100, 60, 8, 10, 10},
        Expected{128, 128, 8, 8, 8}, Expected{37, 64, 8, 8, 8}}) {
    const PruneShape shape = ChooseCellShape(e.w, e.h, 0.9, e.side);
    SCOPED_TRACE(testing::Message() << e.w << "x" << e.h << " side " << e.side);
    ASSERT_EQ(1, shape.levels);
    EXPECT_EQ(e.cw, shape.cellW[0]);
    EXPECT_EQ(e.ch, shape.cellH[0]);
    EXPECT_LE(shape.cellW[0] * shape.cellH[0], 256);
  }
  const MatchKernels kernels = BytesKernels(64);
  const PruneShape shape = ChooseCellShape(64, 64, 0.9, 16);
  double previous = 0;
  for (double survivors : {0.0, 0.01, 0.1, 1.0}) {
    const double ns = EstimateCellPrunedNs(1920, 1080, 64, 64, shape, survivors, 1, kernels);
    EXPECT_GT(ns, previous) << survivors;
    previous = ns;
  }
  EXPECT_LT(EstimateCellPrunedNs(1920, 1080, 64, 64, shape, 0.0, 15, kernels),
            EstimateCellPrunedNs(1920, 1080, 64, 64, shape, 0.0, 1, kernels));
}

}  // namespace
}  // namespace imgseek
