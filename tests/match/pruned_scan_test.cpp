// The pruned direct scan (the cross term over the template's first k rows, a bound over strips
// of the rest, the rest only where the threshold may be reached) against the unpruned scan and the
// plain definition: the same candidates with the same score bits through every kernel table, for k
// from 1 to h - 1 and 1 to 8 strips, at the thresholds users set and at thresholds equal to the
// best scores themselves (and one step below them), on sources with near-copies of the template,
// flat stretches, bytes of 0 and 255, smooth gradients where partial bounds come close, and
// templates within and beyond the 32-bit lanes.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "match/core/template_stats.h"
#include "match/scan/direct_scan.h"
#include "match/scan_correlation.h"
#include "reference/match_reference.h"
#include "support/image_files.h"
#include "support/kernel_tables.h"
#include "support/same_candidates.h"

namespace imgseek {
namespace {

enum class Scene { Textured, Smooth, FlatBands, Extremes };

std::vector<std::uint8_t> MakeSource(Scene scene, int W, int H, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels = test::TexturedGray(W, H, seed);
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      std::uint8_t& p = pixels[static_cast<std::size_t>(y) * W + x];
      if (scene == Scene::Smooth) {
        const double v =
            128 + 60 * std::sin(x * 0.07) * std::cos(y * 0.05) + 30 * std::sin((x + 2 * y) * 0.013);
        p = static_cast<std::uint8_t>(std::clamp(static_cast<int>(v) + noise(random), 0, 255));
      }
      if (scene == Scene::FlatBands && (x / 40) % 2 == 0 && y % 17 != 3) p = 200;
      if (scene == Scene::Extremes)
        p = (x * 7 + y * 13) % 97 == 0 ? 0 : (x / 9 + y / 5) % 3 == 0 ? 0 : 255;
    }
  }
  return pixels;
}

struct Case {
  Scene scene;
  int W, H, w, h;
  int tx, ty;  // where the template is cut from the source
  int copies;  // near-copies of the template pasted into the source, each noisier
};

// The source with `copies` near-copies of its template region pasted at other places, each
// with more noise: scores from 1 down through the thresholds.
std::vector<std::uint8_t> WithCopies(std::vector<std::uint8_t> source, const Case& c) {
  std::mt19937 random(static_cast<std::uint32_t>(c.w * 31 + c.h));
  const auto templ = test::CropGray(source, c.W, c.tx, c.ty, c.w, c.h);
  for (int i = 1; i <= c.copies; ++i) {
    const int x0 = static_cast<int>(random() % static_cast<std::uint32_t>(c.W - c.w + 1));
    const int y0 = static_cast<int>(random() % static_cast<std::uint32_t>(c.H - c.h + 1));
    std::uniform_int_distribution<int> noise(-4 * i, 4 * i);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x)
        source[static_cast<std::size_t>(y0 + y) * c.W + x0 + x] = static_cast<std::uint8_t>(
            std::clamp(templ[static_cast<std::size_t>(y) * c.w + x] + noise(random), 0, 255));
  }
  return source;
}

void CheckCase(const Case& c) {
  const auto plain = MakeSource(c.scene, c.W, c.H, static_cast<std::uint32_t>(c.w * 131 + c.h));
  const auto templ = test::CropGray(plain, c.W, c.tx, c.ty, c.w, c.h);
  const auto source = WithCopies(plain, c);
  ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
               templ.data(),
               c.w,
               c.h,
               ComputeTemplateStats(templ.data(), c.w, c.h),
               -1.0,
               &PortableMatchKernels()};
  // The thresholds users set, and the best scores themselves and one step below each.
  std::vector<double> thresholds = {-1.0, 0.0, 0.5, 0.8, 0.9, 0.95, 0.99, 1.0};
  std::vector<MatchCandidate> all;
  ScanCorrelationReference(in, all);
  std::vector<double> scores;
  for (const MatchCandidate& m : all)
    if (m.score > 0) scores.push_back(m.score);
  std::sort(scores.rbegin(), scores.rend());
  for (std::size_t i = 0; i < std::min<std::size_t>(scores.size(), 4); ++i) {
    thresholds.push_back(scores[i]);
    thresholds.push_back(std::nextafter(scores[i], 0.0));
  }
  // Rows of the partial cross term and strips of the rest.
  const int quarter = std::max(1, c.h / 4), half = std::max(1, c.h / 2);
  std::vector<PruneShape> prunes = {{1, 1},    {quarter, 1}, {quarter, 4},
                                    {half, 8}, {c.h - 1, 8}, {1, 3}};
  // Cells: one level and two, cells that tile the template and cells that leave a rest, the
  // least cells and the largest the bound takes.
  for (const auto& [levels, w0, h0, w1, h1] :
       std::vector<std::array<int, 5>>{{1, 4, 4, 0, 0},
                                       {1, 5, 3, 0, 0},
                                       {2, 8, 8, 4, 4},
                                       {2, 16, 16, 3, 5},
                                       {1, 1, 1, 0, 0},
                                       {1, 16, 16, 0, 0},
                                       {1, c.w, std::min(c.h, 256 / c.w), 0, 0}}) {
    PruneShape p;
    p.levels = levels;
    p.cellW[0] = w0, p.cellH[0] = h0, p.cellW[1] = w1, p.cellH[1] = h1;
    prunes.push_back(p);
  }
  for (double threshold : thresholds) {
    in.threshold = threshold;
    std::vector<MatchCandidate> expected;
    ScanCorrelationReference(in, expected);
    for (const MatchKernels* kernels : test::MatchKernelsHere()) {
      for (int threads : {1, 3}) {
        omp_set_num_threads(threads);
        ScanInput run = in;
        run.kernels = kernels;
        run.threads = threads;
        std::vector<MatchCandidate> unpruned;
        ASSERT_TRUE(ScanDirect(run, unpruned));
        for (const PruneShape& prune : prunes) {
          SCOPED_TRACE(testing::Message()
                       << "source " << c.W << "x" << c.H << ", template " << c.w << "x" << c.h
                       << ", threshold " << threshold << ", kernels " << kernels->name
                       << ", threads " << threads << ", rows " << prune.rows << ", strips "
                       << prune.strips << ", cells " << prune.levels << " " << prune.cellW[0] << "x"
                       << prune.cellH[0] << " " << prune.cellW[1] << "x" << prune.cellH[1]);
          std::vector<MatchCandidate> pruned;
          ASSERT_TRUE(ScanDirect(run, pruned, prune));
          auto byPlace = [](const MatchCandidate& a, const MatchCandidate& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
          };
          std::sort(pruned.begin(), pruned.end(), byPlace);
          std::vector<MatchCandidate> sortedUnpruned = unpruned;
          std::sort(sortedUnpruned.begin(), sortedUnpruned.end(), byPlace);
          ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(expected, pruned));
          ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(sortedUnpruned, pruned));
        }
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

TEST(PrunedScan, EqualsTheUnprunedScanAndTheDefinition) {
  const Case cases[] = {
      {Scene::Textured, 90, 40, 8, 8, 10, 5, 6},
      {Scene::Textured, 120, 50, 17, 9, 30, 20, 6},
      {Scene::Smooth, 200, 90, 24, 24, 50, 30, 8},
      {Scene::Smooth, 300, 120, 48, 40, 100, 40, 8},
      {Scene::Smooth, 560, 80, 33, 13, 500, 10, 8},  // two tiles of placements
      {Scene::FlatBands, 300, 60, 17, 9, 70, 30, 4},
      {Scene::FlatBands, 300, 60, 20, 16, 35, 20, 4},  // a template half flat
      {Scene::Extremes, 200, 60, 16, 16, 20, 10, 4},
      {Scene::Textured, 40, 12, 1, 2, 5, 5, 2},  // the least template with two rows
  };
  for (const Case& c : cases) CheckCase(c);
}

TEST(PrunedScan, TemplatesAtAndBeyondTheLanes) {
  const Case cases[] = {
      {Scene::Extremes, 200, 200, 181, 182, 4, 3, 0},  // 32,942 pixels: lanes, pruned
      {Scene::Extremes, 190, 190, 182, 182, 5, 1, 0},  // 33,124: per-window kernels, not pruned
      {Scene::Smooth, 220, 160, 128, 128, 40, 20, 2},
  };
  for (const Case& c : cases) CheckCase(c);
}

// Where the best placement is asked for, every placement is scored: the same best as unpruned.
TEST(PrunedScan, KeepsTheBestPlacementExact) {
  const Case c{Scene::Smooth, 200, 90, 24, 24, 50, 30, 4};
  const auto source = WithCopies(MakeSource(c.scene, c.W, c.H, 3), c);
  const auto templ = test::CropGray(MakeSource(c.scene, c.W, c.H, 3), c.W, c.tx, c.ty, c.w, c.h);
  for (const MatchKernels* kernels : test::MatchKernelsHere()) {
    for (double threshold : {0.9, 1.0, 2.0}) {
      BestPlacement plainBest, prunedBest;
      ScanInput in{ImageView{source.data(), c.W, c.H, c.W},      templ.data(), c.w,    c.h,
                   ComputeTemplateStats(templ.data(), c.w, c.h), threshold,    kernels};
      std::vector<MatchCandidate> plain, pruned;
      in.best = &plainBest;
      ASSERT_TRUE(ScanDirect(in, plain));
      in.best = &prunedBest;
      ASSERT_TRUE(ScanDirect(in, pruned, {6, 4}));
      EXPECT_EQ(plainBest.best.x, prunedBest.best.x);
      EXPECT_EQ(plainBest.best.y, prunedBest.best.y);
      EXPECT_TRUE(test::SameBits(plainBest.best.score, prunedBest.best.score));
      EXPECT_EQ(plain.size(), pruned.size());
    }
  }
}

// The pruned strategy with the best placement asked for: the pruned scan alone when it finds
// something, a second pass without pruning on a miss. The same finds and the same best (place
// and score bits) as the definition, through every table, at thresholds that hit (the best
// score itself, one step below it) and that miss (one step above it, 1 and beyond), on a
// source that repeats its template exactly (ties go to the earliest row, then column) and on
// one with noisy copies.
TEST(PrunedScan, KeepsTheBestPlacementExactThroughASecondPassOnAMiss) {
  struct BestCase {
    Case c;
    bool periodic;  // the source repeats a 37 x 23 tile: exact copies of the template
  };
  const BestCase cases[] = {
      {{Scene::Smooth, 200, 90, 24, 24, 50, 30, 4}, false},
      {{Scene::Textured, 160, 70, 20, 16, 60, 30, 0}, true},
      {{Scene::FlatBands, 300, 60, 17, 9, 70, 30, 4}, false},
  };
  for (const BestCase& bc : cases) {
    const Case& c = bc.c;
    std::vector<std::uint8_t> source = MakeSource(c.scene, c.W, c.H, 3);
    if (bc.periodic)
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x)
          source[static_cast<std::size_t>(y) * c.W + x] =
              source[static_cast<std::size_t>(y % 23) * c.W + x % 37];
    const auto templ = test::CropGray(source, c.W, c.tx, c.ty, c.w, c.h);
    source = WithCopies(source, c);
    ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
                 templ.data(),
                 c.w,
                 c.h,
                 ComputeTemplateStats(templ.data(), c.w, c.h),
                 -1.0,
                 &PortableMatchKernels()};
    std::vector<MatchCandidate> all;
    ScanCorrelationReference(in, all);
    BestPlacement expectedBest;
    for (const MatchCandidate& m : all) expectedBest.Offer(m.x, m.y, m.score);
    ASSERT_TRUE(expectedBest.any);
    const double top = expectedBest.best.score;
    for (double threshold :
         {0.9, 0.95, 0.99, 1.0, 2.0, top, std::nextafter(top, 0.0), std::nextafter(top, 2.0)}) {
      in.threshold = threshold;
      std::vector<MatchCandidate> expected;
      ScanCorrelationReference(in, expected);
      for (const MatchKernels* kernels : test::MatchKernelsHere()) {
        for (int threads : {1, 3}) {
          for (const PruneShape& prune :
               std::vector<PruneShape>{{1, 1}, {c.h / 4, 2}, {c.h - 1, 8}}) {
            SCOPED_TRACE(testing::Message()
                         << "template " << c.w << "x" << c.h << ", threshold " << threshold
                         << ", kernels " << kernels->name << ", threads " << threads << ", rows "
                         << prune.rows << ", strips " << prune.strips);
            omp_set_num_threads(threads);
            ScanInput run = in;
            run.kernels = kernels;
            run.threads = threads;
            BestPlacement best;
            run.best = &best;
            std::vector<MatchCandidate> found;
            ASSERT_TRUE(ScanCorrelationPruned(run, prune, found));
            std::sort(found.begin(), found.end(),
                      [](const MatchCandidate& a, const MatchCandidate& b) {
                        return a.y != b.y ? a.y < b.y : a.x < b.x;
                      });
            ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(expected, found));
            ASSERT_TRUE(best.any);
            EXPECT_EQ(expectedBest.best.x, best.best.x);
            EXPECT_EQ(expectedBest.best.y, best.best.y);
            EXPECT_TRUE(test::SameBits(expectedBest.best.score, best.best.score));
          }
        }
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

// The search's chooser on sources large enough for it to sample the bound over cells: the
// same finds and best placement as the unpruned scan, whichever strategy it takes, through
// every table, at the thresholds where it weighs the bound (and a miss above the best score).
TEST(PrunedScan, TheChooserKeepsEveryAnswerOnSampledSources) {
  const Case cases[] = {
      {Scene::Smooth, 820, 640, 48, 48, 300, 200, 6},
      {Scene::FlatBands, 900, 560, 64, 64, 100, 100, 4},
  };
  for (const Case& c : cases) {
    const auto plain = MakeSource(c.scene, c.W, c.H, 11);
    const auto templ = test::CropGray(plain, c.W, c.tx, c.ty, c.w, c.h);
    const auto source = WithCopies(plain, c);
    for (double threshold : {0.85, 0.9, 0.95, 1.5}) {
      for (const MatchKernels* kernels : test::MatchKernelsHere()) {
        for (bool withBest : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "template " << c.w << "x" << c.h << ", threshold " << threshold
                       << ", kernels " << kernels->name << ", best " << withBest);
          omp_set_num_threads(4);
          ScanInput in{ImageView{source.data(), c.W, c.H, c.W},      templ.data(), c.w,    c.h,
                       ComputeTemplateStats(templ.data(), c.w, c.h), threshold,    kernels};
          in.threads = 4;
          BestPlacement plainBest, best;
          std::vector<MatchCandidate> expected, found;
          in.best = withBest ? &plainBest : nullptr;
          ASSERT_TRUE(ScanDirect(in, expected));
          in.best = withBest ? &best : nullptr;
          ASSERT_TRUE(ScanCorrelation(in, found));
          auto byPlace = [](const MatchCandidate& a, const MatchCandidate& b) {
            return a.y != b.y ? a.y < b.y : a.x < b.x;
          };
          std::sort(expected.begin(), expected.end(), byPlace);
          std::sort(found.begin(), found.end(), byPlace);
          ASSERT_NO_FATAL_FAILURE(test::ExpectSameCandidates(expected, found));
          if (withBest) {
            EXPECT_EQ(plainBest.best.x, best.best.x);
            EXPECT_EQ(plainBest.best.y, best.best.y);
            EXPECT_TRUE(test::SameBits(plainBest.best.score, best.best.score));
          }
        }
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
}

// The bounds alone count the blocks they see and leave, and leave every block that holds a find.
TEST(PrunedScan, CountsTheBlocksTheCellsLeave) {
  const Case c{Scene::Smooth, 300, 120, 32, 32, 100, 40, 6};
  const auto plain = MakeSource(c.scene, c.W, c.H, 5);
  const auto templ = test::CropGray(plain, c.W, c.tx, c.ty, c.w, c.h);
  const auto source = WithCopies(plain, c);
  ScanInput in{ImageView{source.data(), c.W, c.H, c.W},
               templ.data(),
               c.w,
               c.h,
               ComputeTemplateStats(templ.data(), c.w, c.h),
               0.9,
               &PortableMatchKernels()};
  in.threads = 1;
  PruneShape shape;
  shape.levels = 1, shape.cellW[0] = 8, shape.cellH[0] = 8;
  std::vector<MatchCandidate> found, none;
  PruneCounts counts, alone;
  ASSERT_TRUE(ScanDirect(in, found, shape, &counts));
  alone.boundsOnly = true;
  ASSERT_TRUE(ScanDirect(in, none, shape, &alone));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(counts.blocks.load(), alone.blocks.load());
  EXPECT_EQ(counts.survivors.load(), alone.survivors.load());
  EXPECT_GT(counts.blocks.load(), counts.survivors.load());
  std::set<std::pair<int, int>> blocksWithFinds;  // (row, block)
  for (const MatchCandidate& m : found) blocksWithFinds.insert({m.y, m.x / 32});
  EXPECT_FALSE(found.empty());
  EXPECT_GE(counts.survivors.load(), static_cast<std::int64_t>(blocksWithFinds.size()));
}

}  // namespace
}  // namespace imgseek
