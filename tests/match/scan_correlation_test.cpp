// The scan against its plain definition (integral images of doubles, the per-window reference
// dot product, one placement at a time): the same candidates with the same score bits, for
// template widths around the 8-, 16- and 32-placement blocks and the tap pairs, odd and even
// heights, sources whose placement rows cross the 512-column tiles, flat stretches that skip
// whole blocks, thresholds -1 and NaN, and cross terms at the edge of 32-bit lanes. Buffers
// are exactly as large as the images, so a read past an image's end leaves its allocation.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "match/core/template_stats.h"
#include "match/scan_correlation.h"
#include "reference/match_reference.h"
#include "support/image_files.h"
#include "support/kernel_tables.h"
#include "support/same_candidates.h"

namespace imgseek {
namespace {

using test::SameBits;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

enum class Scene { Textured, FlatBands, NearWhite };

std::vector<std::uint8_t> MakeSource(Scene scene, int W, int H, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels = test::TexturedGray(W, H, seed);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      std::uint8_t& p = pixels[static_cast<std::size_t>(y) * W + x];
      // Flat bands of 40 columns separated by textured ones: blocks of flat windows are skipped.
      if (scene == Scene::FlatBands && (x / 40) % 2 == 0 && y % 17 != 3) p = 200;
      // Bytes of 255 with a sprinkle of others: cross terms close to the lanes' limit.
      if (scene == Scene::NearWhite) p = (x * 7 + y * 13) % 97 == 0 ? 0 : 255;
    }
  }
  return pixels;
}

struct Case {
  Scene scene;
  int W, H, w, h;
  int tx, ty;  // where the template is cut from the source
};

void CheckCase(const Case& c, const std::vector<double>& thresholds) {
  const auto source = MakeSource(c.scene, c.W, c.H, static_cast<std::uint32_t>(c.w * 131 + c.h));
  const auto templ = test::CropGray(source, c.W, c.tx, c.ty, c.w, c.h);
  ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
               templ.data(),
               c.w,
               c.h,
               ComputeTemplateStats(templ.data(), c.w, c.h),
               0.0,
               &PortableMatchKernels()};
  // The same pixels with padded rows, and stored bottom-up (a negative stride).
  const std::ptrdiff_t padded = c.W + 13;
  std::vector<std::uint8_t> paddedRows(static_cast<std::size_t>(padded) * c.H, 0xEE);
  std::vector<std::uint8_t> bottomUp(source.size());
  for (int y = 0; y < c.H; ++y) {
    std::copy_n(source.data() + y * c.W, c.W, paddedRows.data() + y * padded);
    std::copy_n(source.data() + y * c.W, c.W, bottomUp.data() + (c.H - 1 - y) * c.W);
  }
  const ImageView layouts[] = {in.source, ImageView{paddedRows.data(), c.W, c.H, padded},
                               ImageView{bottomUp.data() + (c.H - 1) * c.W, c.W, c.H, -c.W}};
  for (double threshold : thresholds) {
    in.threshold = threshold;
    std::vector<MatchCandidate> expected;
    ScanCorrelationReference(in, expected);
    if (threshold == -1.0 && c.w * c.h > 1) {
      EXPECT_FALSE(expected.empty()) << "a case that finds nothing tests little";
    }
    for (const MatchKernels* kernels : test::MatchKernelsHere()) {
      for (int threads : {1, 4}) {
        const ImageView layout = layouts[threads == 1 ? (c.w + c.h) % 3 : 0];
        SCOPED_TRACE(testing::Message()
                     << "source " << c.W << "x" << c.H << ", template " << c.w << "x" << c.h
                     << ", threshold " << threshold << ", kernels " << kernels->name << ", threads "
                     << threads << ", stride " << layout.stride);
        omp_set_num_threads(threads);
        ScanInput run = in;
        run.kernels = kernels;
        run.source = layout;
        std::vector<MatchCandidate> actual;
        ASSERT_TRUE(ScanCorrelation(run, actual));
        if (threads > 1) {
          // Threads merge in no set order; each one's finds stay in row order.
          std::sort(actual.begin(), actual.end(),
                    [](const MatchCandidate& a, const MatchCandidate& b) {
                      return a.y != b.y ? a.y < b.y : a.x < b.x;
                    });
        }
        test::ExpectSameCandidates(expected, actual);
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

TEST(ScanCorrelation, EqualsTheDefinitionAcrossTemplateWidthsAndHeights) {
  const int widths[] = {1,  2,  3,  7,  8,  9,  15, 16, 17, 23, 24,
                        25, 31, 32, 33, 47, 48, 49, 63, 64, 65};
  const int heights[] = {1, 2, 3, 8, 13};
  for (int w : widths)
    for (int h : heights)
      // 37 + w columns leave 38 placements a row: one full block of 32 and a partial one.
      CheckCase({Scene::Textured, 37 + w, 11 + h, w, h, 5 % (38), 3}, {-1.0, 0.3, 0.9});
}

TEST(ScanCorrelation, EqualsTheDefinitionAcrossPlacementCountsAndTiles) {
  const Case cases[] = {
      // Placements per row around the blocks of 32 and the tiles of 512.
      {Scene::Textured, 8, 9, 8, 8, 0, 0},           // a single placement per row
      {Scene::Textured, 38, 20, 8, 5, 30, 15},       // 31
      {Scene::Textured, 39, 20, 8, 5, 31, 0},        // 32
      {Scene::Textured, 40, 20, 8, 5, 0, 15},        // 33
      {Scene::Textured, 526, 12, 16, 4, 510, 8},     // 511
      {Scene::Textured, 527, 12, 16, 4, 400, 2},     // 512
      {Scene::Textured, 528, 12, 16, 4, 511, 0},     // 513: a second tile of one placement
      {Scene::Textured, 1100, 30, 24, 24, 1076, 6},  // three tiles, the last partial
      // Bands of 8 placement rows (32 on one thread): 1, 7, 8, 9, 17, 31, 32, 33 and 65 rows.
      {Scene::Textured, 60, 12, 12, 12, 3, 0},
      {Scene::Textured, 60, 18, 12, 12, 3, 4},
      {Scene::Textured, 60, 19, 12, 12, 3, 5},
      {Scene::Textured, 60, 20, 12, 12, 3, 8},
      {Scene::Textured, 60, 28, 12, 12, 3, 16},
      {Scene::Textured, 60, 42, 12, 12, 3, 30},
      {Scene::Textured, 60, 43, 12, 12, 3, 31},
      {Scene::Textured, 60, 44, 12, 12, 3, 32},
      {Scene::Textured, 60, 76, 12, 12, 3, 40},
      // Flat stretches: whole blocks skipped, partly flat blocks scored.
      {Scene::FlatBands, 300, 60, 8, 8, 38, 1},
      {Scene::FlatBands, 300, 60, 17, 9, 70, 30},
      {Scene::FlatBands, 600, 40, 5, 3, 0, 0},  // a flat template: score 0 or nothing
      // Large templates.
      {Scene::Textured, 200, 150, 128, 128, 40, 20},
      {Scene::Textured, 260, 140, 181, 100, 60, 30},
  };
  for (const Case& c : cases) CheckCase(c, {-1.0, 0.0, 0.5, 0.99, kNaN});
}

TEST(ScanCorrelation, CrossTermsAtTheLimitOfThirtyTwoBitLanes) {
  const Case cases[] = {
      {Scene::NearWhite, 1330, 28, 1321, 25, 3, 1},  // 33,025 pixels: the largest in lanes
      {Scene::NearWhite, 1331, 28, 1322, 25, 2, 2},  // 33,050: per-window kernels
      {Scene::NearWhite, 190, 190, 181, 182, 4, 3},  // 32,942: lanes
      {Scene::NearWhite, 190, 190, 182, 182, 5, 1},  // 33,124: per-window kernels
  };
  for (const Case& c : cases) CheckCase(c, {-1.0, 0.9});
}

TEST(ScanCorrelation, AFlatTemplateScoresZeroWhereTheWindowVaries) {
  const int W = 70, H = 9, w = 6, h = 3;
  const auto source = MakeSource(Scene::FlatBands, W, H, 7);
  const std::vector<std::uint8_t> templ(static_cast<std::size_t>(w) * h, 77);
  ScanInput in{ImageView{source.data(), W, H, W},
               templ.data(),
               w,
               h,
               ComputeTemplateStats(templ.data(), w, h),
               0.0,
               &ActiveMatchKernels()};
  std::vector<MatchCandidate> expected, actual;
  ScanCorrelationReference(in, expected);
  omp_set_num_threads(1);
  ASSERT_TRUE(ScanCorrelation(in, actual));
  omp_set_num_threads(omp_get_num_procs());
  ASSERT_FALSE(expected.empty());
  for (const MatchCandidate& c : expected) EXPECT_TRUE(SameBits(0.0, c.score));
  test::ExpectSameCandidates(expected, actual);
}

}  // namespace
}  // namespace imgseek
