// The sub-template transform path against the definitions: the rounding of centred values, the
// correlation of the largest admitted sub-template on the largest tile against exact centred
// cross terms (images of 0 and of 0/255 checkerboards, the largest magnitudes), and the whole
// split scan against the plain scan, score bits and order, for small templates forced into
// grids of 1x2, 2x1, 3x3 and more sub-templates, partial and one-pixel sub-templates at the
// right and bottom, several groups of output blocks and several phases of spectra; and the
// choice that routes the largest templates to this path.
#include "match/fft/fft_split_scan.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "match/core/template_stats.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_correlation.h"
#include "match/plan/scan_plan.h"
#include "match/scan_correlation.h"
#include "reference/match_reference.h"
#include "support/image_files.h"
#include "support/kernel_tables.h"
#include "support/same_candidates.h"

namespace imgseek {
namespace {

using test::SameBits;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FftSplitRounding, GivesTheNearestIntegerWithinAQuarter) {
  const std::int64_t big = (std::int64_t{1} << 40) - 1;
  const std::int64_t integers[] = {0, 1, -1, 7, -7, 123456789, -123456789, big, -big};
  const double offsets[] = {0.0, 0.25, -0.25, 0.1, -0.2};
  FftSplitShape shape;
  shape.stride = 3;  // three values a row, two rows: the paired and the single step
  for (std::int64_t d : integers) {
    for (double e : offsets) {
      std::vector<double> values(6, static_cast<double>(d) + e);
      std::vector<std::int64_t> acc(6, 5);
      AddRoundedFftSplit(shape, values.data(), 3, 2, acc.data(), 3);
      for (std::int64_t a : acc) ASSERT_EQ(d + 5, a) << "integer " << d << " offset " << e;
    }
  }
}

std::int64_t CentredCrossTerm(const std::vector<std::uint8_t>& source, int W, int x, int y,
                              const std::vector<std::uint8_t>& templ, int w, int h) {
  std::int64_t d = 0;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c)
      d += static_cast<std::int64_t>(source[static_cast<std::size_t>(y + r) * W + x + c] - 128) *
           (templ[static_cast<std::size_t>(r) * w + c] - 128);
  return d;
}

// 1024 x 512 tiles with a sub-template of 513 x 257 (the largest the scan makes there), at
// placements in the corners and inside the 512 x 256 block of both tiles of the pair.
TEST(FftSplitCorrelation, TheLargestTileAndSubTemplateStayWithinTheBound) {
  const int nx = 1024, ny = 512, w = 513, h = 257, W = 1536, H = 512;
  const double bound = FftErrorBound(nx, ny, static_cast<std::int64_t>(w) * h, kFftCentre);
  ASSERT_LE(bound, kFftMaxError);
  for (int fill = 0; fill < 2; ++fill) {
    std::vector<std::uint8_t> source(static_cast<std::size_t>(W) * H),
        templ(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        source[static_cast<std::size_t>(y) * W + x] = fill && (x + y) % 2 ? 255 : 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        templ[static_cast<std::size_t>(y) * w + x] = fill && (x + y) % 2 ? 255 : 0;
    const FftSplitShape shape = MakeFftSplitShape(nx, ny);
    FftSplitWorkspace ws(shape);
    FftSubSpectrum spectrum;
    MakeFftSubSpectrum(shape, templ.data(), w, w, h, ws, spectrum);
    const ImageView view{source.data(), W, H, W};
    ForwardFftSplitPair(shape, view, 0, 0, true, 512, 0, ws);
    CorrelateFftSplitPair(shape, spectrum, 512, ws);
    std::mt19937 random(3);
    std::vector<std::pair<int, int>> spots = {{0, 0}, {511, 0}, {0, 255}, {511, 255}};
    for (int k = 0; k < 12; ++k)
      spots.push_back({static_cast<int>(random() % 512), static_cast<int>(random() % 256)});
    for (const auto& [x, y] : spots) {
      for (int half = 0; half < 2; ++half) {
        const double v = (half ? ws.im : ws.re)[static_cast<std::size_t>(y * shape.stride + x)];
        const std::int64_t exact = CentredCrossTerm(source, W, x + 512 * half, y, templ, w, h);
        ASSERT_LE(std::fabs(v - static_cast<double>(exact)), bound)
            << "fill " << fill << " placement " << x << "," << y << " tile " << half;
      }
    }
  }
}

using Fill = test::GrayFill;

struct SplitCase {
  Fill fill;
  int W, H, w, h;
  FftSplit split;
  int subsX, subsY;  // the grid the case is meant to make
};

void ExpectSameAsReference(const SplitCase& c) {
  const auto source =
      test::FilledGray(c.fill, c.W, c.H, static_cast<std::uint32_t>(c.w * 31 + c.h));
  auto templ = test::CropGray(source, c.W, (c.W - c.w) / 3, (c.H - c.h) / 2, c.w, c.h);
  if (c.fill == Fill::Checkerboard || c.fill == Fill::White) templ[0] = 77;
  ASSERT_EQ(c.subsX, FftSplitCount(c.w, c.split.nx, c.split.stepX));
  ASSERT_EQ(c.subsY, FftSplitCount(c.h, c.split.ny, c.split.stepY));
  ASSERT_TRUE(FftSplitFits(c.w, c.h, c.split));
  ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
               templ.data(),
               c.w,
               c.h,
               ComputeTemplateStats(templ.data(), c.w, c.h),
               0.0,
               &PortableMatchKernels()};
  // The same pixels stored bottom-up, with padded rows.
  const std::ptrdiff_t padded = c.W + 5;
  std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(padded) * c.H, 0xEE);
  for (int y = 0; y < c.H; ++y)
    std::copy_n(source.data() + y * c.W, c.W, bottomUp.data() + (c.H - 1 - y) * padded);
  const ImageView flipped{bottomUp.data() + (c.H - 1) * padded, c.W, c.H, -padded};

  std::vector<MatchCandidate> all;  // every scored placement, for the best one
  in.threshold = -std::numeric_limits<double>::infinity();
  ScanCorrelationReference(in, all);
  BestPlacement expectedBest;
  for (const MatchCandidate& m : all) expectedBest.Offer(m.x, m.y, m.score);

  for (double threshold : {-1.0, 0.5, 0.97, kNaN}) {
    in.threshold = threshold;
    std::vector<MatchCandidate> expected;
    ScanCorrelationReference(in, expected);
    for (const MatchKernels* kernels : test::MatchKernelsHere()) {
      for (int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message()
                     << "source " << c.W << "x" << c.H << ", template " << c.w << "x" << c.h
                     << ", tiles " << c.split.nx << "x" << c.split.ny << ", steps " << c.split.stepX
                     << "x" << c.split.stepY << ", groups of " << c.split.groupPlacements
                     << ", threshold " << threshold << ", kernels " << kernels->name << ", threads "
                     << threads);
        ScanInput run = in;
        run.kernels = kernels;
        run.threads = threads;
        if (threads > 1) run.source = flipped;
        BestPlacement best;
        run.best = &best;
        std::vector<MatchCandidate> actual;
        ASSERT_TRUE(ScanCorrelationFftSplit(run, c.split, actual));
        ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(expected, actual));
        ASSERT_EQ(expectedBest.any, best.any);
        if (best.any) {
          ASSERT_TRUE(expectedBest.best.x == best.best.x && expectedBest.best.y == best.best.y &&
                      SameBits(expectedBest.best.score, best.best.score));
        }
      }
    }
  }
}

TEST(FftSplitScan, EqualsThePlainScanBitForBitInTheSameOrder) {
  const SplitCase cases[] = {
      // One sub-template: the split path's arithmetic alone.
      {Fill::Textured, 60, 50, 9, 7, {16, 16, 8, 10}, 1, 1},
      // 1 x 2: the template's rows in two, the lower one partial.
      {Fill::Textured, 70, 60, 9, 12, {16, 16, 8, 8}, 1, 2},
      // 2 x 1, the right one one column wider than the step.
      {Fill::Textured, 70, 60, 17, 9, {16, 16, 8, 8}, 2, 1},
      // 3 x 3, the last column and row partial (8 of 6 + ..: 20 = 6 + 6 + 8).
      {Fill::Textured, 90, 80, 20, 20, {16, 16, 6, 6}, 3, 3},
      // Partial sub-templates at the right and bottom narrower than the step.
      {Fill::Random, 120, 100, 40, 37, {32, 32, 16, 16}, 3, 3},
      // One-pixel slices: steps of 1, the last taking the rest.
      {Fill::Textured, 50, 40, 18, 5, {16, 16, 1, 12}, 3, 1},
      {Fill::Textured, 50, 40, 5, 19, {16, 16, 12, 1}, 1, 4},
      // A one-pixel-wide template in slices of 4 rows.
      {Fill::Textured, 30, 60, 1, 23, {16, 16, 16, 4}, 1, 4},
      // A grid of 5 x 4: more than one phase of spectra.
      {Fill::Textured, 100, 90, 36, 29, {16, 16, 7, 7}, 5, 4},
      // Many groups of output blocks, in both directions: the merge keeps y then x.
      {Fill::Textured, 130, 90, 21, 19, {32, 32, 16, 16, 300}, 2, 2},
      {Fill::Textured, 130, 90, 21, 19, {32, 32, 16, 16, 1000}, 2, 2},
      // The largest magnitudes: pixels of 0 and 255 only, and flat 255 (nothing scores).
      {Fill::Checkerboard, 80, 70, 30, 25, {32, 32, 16, 16}, 2, 2},
      {Fill::White, 60, 60, 20, 20, {16, 16, 8, 8}, 3, 3},
      // Cross terms beyond 32 bits (38,000 pixels), through the tile shape the large
      // templates use.
      {Fill::Textured, 300, 250, 200, 190, {256, 128, 128, 64}, 2, 3},
      // Near one transform's bound (248 to 256 a side), where the plan takes the split: one
      // centred sub-template on tiles of 512, and the largest magnitudes there.
      {Fill::Textured, 300, 290, 248, 248, {512, 512, 256, 256}, 1, 1},
      {Fill::Textured, 290, 300, 256, 252, {512, 512, 256, 256}, 1, 1},
      {Fill::Checkerboard, 280, 270, 256, 256, {512, 512, 256, 256}, 1, 1},
  };
  for (const SplitCase& c : cases) ExpectSameAsReference(c);
}

TEST(FftSplitScan, ChosenForTemplatesBeyondOneTransformAndWithinTheBound) {
  struct Search {
    int W, H, w, h;
  };
  const Search large[] = {
      {16384, 8192, 8193, 4097}, {16384, 8192, 1000, 1000}, {3840, 2160, 1000, 1000},
      {1920, 1080, 600, 500},    {8192, 16384, 4097, 8193}, {131072, 1024, 1000, 1000},
  };
  for (const Search& s : large) {
    for (int threads : {1, 15}) {
      const MatchKernels narrow = test::CostModelKernels(16), wide = test::CostModelKernels(32);
      for (const MatchKernels* kernels : {&narrow, &wide}) {
        SCOPED_TRACE(testing::Message() << s.W << "x" << s.H << " " << s.w << "x" << s.h
                                        << " threads " << threads << " " << kernels->name);
        EXPECT_EQ(0, ChooseFftTiles(s.W, s.H, s.w, s.h, threads, *kernels).nx);
        const FftSplit split = ChooseFftSplit(s.W, s.H, s.w, s.h, threads, *kernels);
        ASSERT_GT(split.nx, 0);
        EXPECT_TRUE(FftSplitFits(s.w, s.h, split));
      }
    }
  }
  // Few placements: the integer scan.
  EXPECT_EQ(0, ChooseFftSplit(1001, 1001, 1000, 1000, 15, test::CostModelKernels(32)).nx);
  // Templates one transform holds are left to ChooseFftTiles.
  EXPECT_EQ(0, ChooseFftSplit(1920, 1080, 128, 128, 1, test::CostModelKernels(32)).nx);
  EXPECT_EQ(0, ChooseFftSplit(1920, 1080, 8, 8, 15, test::CostModelKernels(32)).nx);
  EXPECT_EQ(0, ChooseFftSplit(1920, 1080, 16, 16, 1, test::CostModelKernels(16)).nx);
  // A split whose sub-templates are beyond the bound, or whose steps leave no room, is refused.
  EXPECT_FALSE(FftSplitFits(2000, 2000, {1024, 1024, 512, 512}));
  EXPECT_FALSE(FftSplitFits(40, 40, {16, 16, 9, 8}));
  EXPECT_TRUE(FftSplitFits(8193, 4097, {1024, 512, 512, 256}));
}

}  // namespace
}  // namespace imgseek
