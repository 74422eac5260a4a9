// The transform path against the definitions: the transform against a plain DFT, every
// correlation value of every tile against the per-window reference dot product (within the
// error bound, so rounding gives it exactly), and the whole transform scan against the plain
// scan, score bits and order, for template sizes of 1 to 200, odd and powers of two, sources
// smaller than one tile or with partial tiles at the edges, and images that reach the largest
// magnitudes (all 255, checkerboards of 0 and 255).
#include "match/fft/fft_correlation.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "base/cpu_features.h"
#include "match/core/template_stats.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_transform.h"
#include "match/kernels/dot_product.h"
#include "match/plan/scan_plan.h"
#include "match/scan_correlation.h"
#include "reference/match_reference.h"
#include "support/image_files.h"
#include "support/kernel_tables.h"
#include "support/same_candidates.h"

namespace imgseek {
namespace {

using Fill = test::GrayFill;

std::uint32_t BitReverse(std::uint32_t k, int bits) {
  std::uint32_t r = 0;
  for (int b = 0; b < bits; ++b) r |= ((k >> b) & 1u) << (bits - 1 - b);
  return r;
}

TEST(FftTransform, ForwardIsTheDftInBitReversedOrderAndInverseUndoesIt) {
  for (int bits : {1, 2, 3, 5, 8}) {
    const int n = 1 << bits, columns = 6;
    std::mt19937 random(static_cast<std::uint32_t>(n));
    std::vector<double> re(static_cast<std::size_t>(n) * columns), im(re.size());
    for (double& v : re) v = static_cast<double>(random() % 256);
    for (double& v : im) v = static_cast<double>(random() % 256);
    const std::vector<double> inRe = re, inIm = im;
    const FftTwiddles tw = MakeFftTwiddles(n);
    FftColumnsForward(re.data(), im.data(), columns, columns, tw);
    for (int c = 0; c < columns; ++c) {
      for (int k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (int j = 0; j < n; ++j) {
          const long double a = -2.0L * 3.14159265358979323846264338327950288L * j * k / n;
          const long double xr = inRe[j * columns + c], xi = inIm[j * columns + c];
          sr += xr * std::cos(a) - xi * std::sin(a);
          si += xr * std::sin(a) + xi * std::cos(a);
        }
        const std::size_t at = BitReverse(k, bits) * columns + c;
        ASSERT_NEAR(static_cast<double>(sr), re[at], 1e-9 * n * 256) << "n " << n << " k " << k;
        ASSERT_NEAR(static_cast<double>(si), im[at], 1e-9 * n * 256) << "n " << n << " k " << k;
      }
    }
    FftColumnsInverse(re.data(), im.data(), columns, columns, tw);
    for (std::size_t i = 0; i < re.size(); ++i) {
      ASSERT_NEAR(inRe[i] * n, re[i], 1e-9 * n * 256);
      ASSERT_NEAR(inIm[i] * n, im[i], 1e-9 * n * 256);
    }
  }
}

// Every vector width of the column transforms gives the pairs' bits, forward and inverse:
// lengths with an odd and an even number of stages, strips narrower than four columns (n
// from 16,384 on), column counts that leave a pair for the tail, and arbitrary values.
TEST(FftTransform, EveryWidthGivesThePairsBits) {
  std::vector<const FftColumnKernels*> widths = test::FftColumnsHere();
  widths.erase(widths.begin());  // the pairs themselves
  if (widths.empty()) GTEST_SKIP() << "this processor has only the pairs";
  for (int n : {2, 4, 8, 64, 512, 2048, 16384, 32768})
    for (int columns : {1, 2, 6, 8, 30, 34}) {
      const std::ptrdiff_t stride = columns + 8;
      std::mt19937_64 random(static_cast<std::uint64_t>(n * 131 + columns));
      std::uniform_real_distribution<double> value(-300.0, 300.0);
      std::vector<double> re(static_cast<std::size_t>(n * stride)), im(re.size());
      for (double& v : re) v = value(random);
      for (double& v : im) v = value(random);
      const FftTwiddles pairs = MakeFftTwiddles(n, PairFftColumns());
      for (const FftColumnKernels* width : widths) {
        SCOPED_TRACE(testing::Message() << width->name << ", n " << n << ", columns " << columns);
        const FftTwiddles wide = MakeFftTwiddles(n, *width);
        std::vector<double> pr = re, pi = im, wr = re, wi = im;
        FftColumnsForward(pr.data(), pi.data(), stride, columns, pairs);
        FftColumnsForward(wr.data(), wi.data(), stride, columns, wide);
        ASSERT_EQ(0, std::memcmp(pr.data(), wr.data(), pr.size() * sizeof(double)));
        ASSERT_EQ(0, std::memcmp(pi.data(), wi.data(), pi.size() * sizeof(double)));
        FftColumnsInverse(pr.data(), pi.data(), stride, columns, pairs);
        FftColumnsInverse(wr.data(), wi.data(), stride, columns, wide);
        ASSERT_EQ(0, std::memcmp(pr.data(), wr.data(), pr.size() * sizeof(double)));
        ASSERT_EQ(0, std::memcmp(pi.data(), wi.data(), pi.size() * sizeof(double)));
      }
    }
}

// Every table's transpose moves each element to its place and writes nothing else of the
// target: sizes around the 4 x 4 pieces and the 16 x 16 blocks, padded strides.
TEST(FftTransform, EveryTransposeMovesEachElement) {
  const std::vector<const FftColumnKernels*> tables = test::FftColumnsHere();
  const int sizes[] = {1, 3, 4, 5, 15, 16, 17, 33, 64};
  for (const FftColumnKernels* table : tables)
    for (int rows : sizes)
      for (int columns : sizes) {
        SCOPED_TRACE(testing::Message() << table->name << ", " << rows << " x " << columns);
        const std::ptrdiff_t inStride = columns + 3, outStride = rows + 5;
        std::vector<double> in(static_cast<std::size_t>(rows * inStride));
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>(i) + 0.5;
        std::vector<double> out(static_cast<std::size_t>(columns * outStride), -1.0);
        table->transpose(in.data(), inStride, rows, columns, out.data(), outStride);
        for (int c = 0; c < columns; ++c)
          for (int r = 0; r < outStride; ++r) {
            const double want = r < rows ? in[static_cast<std::size_t>(r * inStride + c)] : -1.0;
            ASSERT_EQ(want, out[static_cast<std::size_t>(c * outStride + r)])
                << "at " << c << ", " << r;
          }
      }
}

struct CorrelationCase {
  Fill source, templ;
  int W, H, w, h, nx, ny;
};

// Every placement of every tile, tiles paired as the scan pairs them (and an odd one alone):
// the value is within FftErrorBound, and so within kFftMaxError, of the exact cross term.
TEST(FftCorrelation, EveryValueIsWithinTheBoundOfTheExactCrossTerm) {
  const CorrelationCase cases[] = {
      {Fill::Textured, Fill::Textured, 100, 70, 1, 1, 16, 16},
      {Fill::Random, Fill::Random, 90, 61, 33, 1, 64, 16},
      {Fill::Random, Fill::Random, 61, 90, 1, 33, 16, 64},
      {Fill::Checkerboard, Fill::Checkerboard, 150, 130, 37, 29, 64, 32},
      {Fill::White, Fill::White, 300, 200, 128, 128, 256, 256},  // the largest magnitudes
      {Fill::Checkerboard, Fill::White, 300, 300, 200, 199, 256, 256},
      {Fill::Stripes, Fill::Checkerboard, 257, 130, 65, 64, 128, 128},
      {Fill::White, Fill::White, 700, 600, 181, 182, 512, 512},  // beyond 32-bit cross terms
      {Fill::Random, Fill::White, 40, 30, 17, 9, 64, 64},        // source smaller than a tile
  };
  double worst = 0;  // the largest error seen, reported with the test's results
  for (const CorrelationCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "source " << c.W << "x" << c.H << ", template " << c.w << "x"
                                    << c.h << ", tiles " << c.nx << "x" << c.ny);
    const auto source = test::FilledGray(c.source, c.W, c.H, 5);
    const auto templ = test::FilledGray(c.templ, c.w, c.h, 9);
    const double bound = FftErrorBound(c.nx, c.ny, static_cast<std::int64_t>(c.w) * c.h);
    ASSERT_LE(bound, kFftMaxError);
    FftCorrelator correlator;
    MakeFftCorrelator(templ.data(), c.w, c.h, c.nx, c.ny, correlator);
    FftWorkspace ws(correlator);
    const int rows = c.H - c.h + 1, columns = c.W - c.w + 1;
    const int blockX = c.nx - c.w + 1, blockY = c.ny - c.h + 1;
    std::vector<FftTile> tiles;
    for (int y0 = 0; y0 < rows; y0 += blockY)
      for (int x0 = 0; x0 < columns; x0 += blockX) tiles.push_back({x0, y0});
    for (std::size_t t = 0; t < tiles.size(); t += 2) {
      const bool both = t + 1 < tiles.size();
      ForwardTilePair(correlator, ImageView{source.data(), c.W, c.H, c.W}, tiles[t],
                      both ? &tiles[t + 1] : nullptr, ws);
      MultiplyTileSpectrum(correlator, ws, ws.transposedRe.data(), ws.transposedIm.data(), false);
      InverseTilePair(correlator, ws.transposedRe.data(), ws.transposedIm.data(), blockX, ws);
      for (int half = 0; half < (both ? 2 : 1); ++half) {
        const FftTile tile = tiles[t + half];
        const std::vector<double>& values = half ? ws.im : ws.re;
        for (int r = 0; r < blockY && tile.y0 + r < rows; ++r) {
          for (int x = 0; x < blockX && tile.x0 + x < columns; ++x) {
            const std::int64_t exact =
                DotProductReference(source.data() + static_cast<std::ptrdiff_t>(tile.y0 + r) * c.W,
                                    templ.data(), c.w, c.h, c.W, tile.x0 + x);
            const double error =
                std::fabs(values[static_cast<std::size_t>(r * correlator.stride + x)] -
                          static_cast<double>(exact));
            worst = std::max(worst, error);
            ASSERT_LE(error, bound) << "placement " << tile.x0 + x << "," << tile.y0 + r;
          }
        }
      }
    }
  }
  RecordProperty("worst_error", testing::PrintToString(worst));
}

TEST(FftCorrelation, TheBoundGrowsWithTileAndTemplateAndRulesOutTheLargest) {
  EXPECT_LT(FftErrorBound(512, 512, 128 * 128), kFftMaxError);
  EXPECT_LT(FftErrorBound(256, 256, 128 * 128), FftErrorBound(512, 512, 128 * 128));
  EXPECT_LT(FftErrorBound(512, 512, 64 * 64), FftErrorBound(512, 512, 128 * 128));
  EXPECT_GT(FftErrorBound(2048, 2048, 1000 * 1000), kFftMaxError);
}

struct ScanCase {
  Fill fill;
  int W, H, w, h, nx, ny;  // nx == 0: the tiles ChooseFftTiles picks for 1 thread
};

TEST(FftScan, EqualsThePlainScanBitForBitInTheSameOrder) {
  const ScanCase cases[] = {
      {Fill::Textured, 150, 120, 33, 33, 64, 64},  // tiles of 32 placements, partial edges
      {Fill::Textured, 97, 50, 1, 1, 16, 16},
      {Fill::Textured, 120, 80, 63, 1, 64, 16},  // one placement column per tile
      {Fill::Textured, 80, 120, 1, 63, 16, 64},
      {Fill::Textured, 300, 200, 64, 48, 128, 64},
      {Fill::Textured, 260, 140, 181, 100, 256, 128},
      {Fill::Textured, 200, 150, 128, 128, 256, 256},  // smaller than one tile
      {Fill::Checkerboard, 140, 130, 40, 41, 64, 64},
      {Fill::White, 100, 90, 35, 31, 64, 64},  // flat everywhere: nothing scores
      {Fill::Random, 400, 300, 128, 128, 0, 0},
      {Fill::Textured, 640, 480, 200, 171, 0, 0},  // cross terms beyond 32 bits
  };
  for (const ScanCase& c : cases) {
    const auto source =
        test::FilledGray(c.fill, c.W, c.H, static_cast<std::uint32_t>(c.w * 7 + c.h));
    // A template cut from the source, with a few pixels changed so that it is not flat.
    auto templ = test::CropGray(source, c.W, c.W - c.w - 1 > 0 ? 1 : 0, c.H - c.h, c.w, c.h);
    if (c.fill == Fill::Checkerboard) templ[0] = 77;
    FftTiles tiles{c.nx, c.ny};
    if (c.nx == 0) tiles = ChooseFftTiles(c.W, c.H, c.w, c.h, 1, test::CostModelKernels(32));
    ASSERT_GT(tiles.nx, 0);
    ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
                 templ.data(),
                 c.w,
                 c.h,
                 ComputeTemplateStats(templ.data(), c.w, c.h),
                 0.0,
                 &PortableMatchKernels()};
    for (double threshold : {-1.0, 0.5, 0.97, std::numeric_limits<double>::quiet_NaN()}) {
      in.threshold = threshold;
      std::vector<MatchCandidate> expected;
      ScanCorrelationReference(in, expected);
      for (const MatchKernels* kernels : test::MatchKernelsHere()) {
        in.kernels = kernels;
        for (int threads : {1, 5}) {
          SCOPED_TRACE(testing::Message()
                       << "source " << c.W << "x" << c.H << ", template " << c.w << "x" << c.h
                       << ", tiles " << tiles.nx << "x" << tiles.ny << ", threshold " << threshold
                       << ", kernels " << kernels->name << ", threads " << threads);
          omp_set_num_threads(threads);
          std::vector<MatchCandidate> actual;
          ASSERT_TRUE(ScanCorrelationFft(in, tiles, actual));
          ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(expected, actual));
        }
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

// Templates of several sizes sharing tile pairs: each one's result is its plain scan's, in the
// same order, whether it is the largest (blocks sized for it), the smallest (more placements
// than the shared tiles' blocks were sized for: an extra tile column and row) or one alone.
TEST(FftScan, TemplatesOfSeveralSizesShareTilesExactly) {
  const int W = 230, H = 170;
  const auto source = test::FilledGray(Fill::Textured, W, H, 41);
  const int sizes[][2] = {{30, 26}, {47, 47}, {20, 39}, {61, 50}};
  std::vector<std::vector<std::uint8_t>> templates;
  for (const auto& size : sizes)
    templates.push_back(test::CropGray(source, W, 3, 5, size[0], size[1]));
  for (int count : {1, 2, 4}) {
    for (double threshold : {-1.0, 0.6}) {
      std::vector<ScanInput> inputs;
      for (int k = 0; k < count; ++k)
        inputs.push_back({ImageView{source.data(), W, H, W},
                          templates[static_cast<std::size_t>(k)].data(), sizes[k][0], sizes[k][1],
                          ComputeTemplateStats(templates[static_cast<std::size_t>(k)].data(),
                                               sizes[k][0], sizes[k][1]),
                          threshold, &ActiveMatchKernels()});
      for (int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message()
                     << count << " templates, threshold " << threshold << ", threads " << threads);
        for (ScanInput& in : inputs) in.threads = threads;
        std::vector<std::vector<MatchCandidate>> actual(static_cast<std::size_t>(count));
        ASSERT_TRUE(
            ScanCorrelationFftSizes(inputs.data(), count, FftTiles{128, 64}, actual.data()));
        for (int k = 0; k < count; ++k) {
          SCOPED_TRACE(testing::Message() << "template " << k);
          std::vector<MatchCandidate> expected;
          ScanCorrelationReference(inputs[static_cast<std::size_t>(k)], expected);
          ASSERT_NO_FATAL_FAILURE(
              test::ExpectSameCandidates(expected, actual[static_cast<std::size_t>(k)]));
        }
      }
    }
  }
}

// A table with byte dot products runs the grey scan at twice the pairs' rate: the grey search
// keeps a 32 x 32 template on the direct path and still takes the transforms for 128 x 128.
TEST(FftScan, ByteDotProductsMoveTheGreyChoice) {
  MatchKernels pairs = test::CostModelKernels(32), bytes = pairs;
  bytes.correlateBytes = [](const std::int32_t*, std::ptrdiff_t, const std::int32_t*, std::int32_t,
                            std::int32_t, const std::uint8_t*, std::int32_t, std::int32_t,
                            const std::int32_t*, std::int32_t*, std::ptrdiff_t) {};
  EXPECT_GT(ChooseFftTiles(1920, 1080, 32, 32, 1, pairs).nx, 0);
  EXPECT_EQ(0, ChooseFftTiles(1920, 1080, 32, 32, 1, bytes).nx);
  EXPECT_GT(ChooseFftTiles(1920, 1080, 128, 128, 1, bytes).nx, 0);
}

TEST(FftScan, ChosenOnlyForLargeTemplatesAndWithinTheBound) {
  EXPECT_EQ(0, ChooseFftTiles(1920, 1080, 8, 8, 1, test::CostModelKernels(32)).nx);
  EXPECT_EQ(0, ChooseFftTiles(1920, 1080, 8, 8, 15, test::CostModelKernels(32)).nx);
  const FftTiles large = ChooseFftTiles(1920, 1080, 128, 128, 1, test::CostModelKernels(32));
  ASSERT_GT(large.nx, 0);
  EXPECT_LE(FftErrorBound(large.nx, large.ny, 128 * 128), kFftMaxError);
  for (int side : {48, 64, 96, 128, 200, 400, 1000}) {
    for (int threads : {1, 15}) {
      const FftTiles t =
          ChooseFftTiles(3840, 2160, side, side, threads, test::CostModelKernels(16));
      if (t.nx == 0) continue;
      EXPECT_LE(FftErrorBound(t.nx, t.ny, static_cast<std::int64_t>(side) * side), kFftMaxError);
      EXPECT_GE(t.nx, side);
      EXPECT_GE(t.ny, side);
    }
  }
}

}  // namespace
}  // namespace imgseek
