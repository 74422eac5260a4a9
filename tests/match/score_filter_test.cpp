// The score filter never drops a placement whose exact score reaches the threshold: thresholds
// set to the exact score itself and one step below and above it, for windows that match their
// template closely, loosely, negatively, next to flat and as stripes (the largest cross term),
// either side of the integer test's range and up to the lanes' largest templates;
// and it does drop placements scoring clearly below. Every kernel table's copy answers alike.
#include "match/kernels/score_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "match/core/score_window.h"
#include "match/core/template_stats.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/match_kernels.h"
#include "support/kernel_tables.h"

namespace imgseek {
namespace {

// Stripes: template and window alike, alternately 0 and 255, the largest cross term there is.
enum class Window { Close, Loose, Negative, NearlyFlat, Stripes };

TEST(ScoreFilter, KeepsEveryPlacementThatReachesTheThreshold) {
  std::mt19937 random(7);
  for (std::int32_t n : {64, 363, 364, 576, 4096, 16384, 32942}) {
    for (Window kind :
         {Window::Close, Window::Loose, Window::Negative, Window::NearlyFlat, Window::Stripes}) {
      for (int trial = 0; trial < 20; ++trial) {
        std::vector<std::uint8_t> t(static_cast<std::size_t>(n)), s(t.size());
        std::uniform_int_distribution<int> pixel(0, 255), noise(-3, 3);
        for (std::size_t i = 0; i < t.size(); ++i)
          t[i] = static_cast<std::uint8_t>(kind == Window::Stripes ? i % 2 * 255 : pixel(random));
        for (std::size_t i = 0; i < s.size(); ++i) {
          int v = t[i];
          switch (kind) {
            case Window::Close: v += noise(random); break;
            case Window::Loose: v = (v + pixel(random)) / 2; break;
            case Window::Negative: v = 255 - v + noise(random); break;
            case Window::NearlyFlat:
              v = 200 + (i == static_cast<std::size_t>(trial) ? 1 : 0);
              break;
            case Window::Stripes: break;
          }
          s[i] = static_cast<std::uint8_t>(std::min(255, std::max(0, v)));
        }
        std::int64_t S = 0, Q = 0, D = 0;
        for (std::size_t i = 0; i < s.size(); ++i) S += s[i], Q += s[i] * s[i], D += s[i] * t[i];
        const TemplateStats stats = ComputeTemplateStats(t.data(), n, 1);
        const std::int32_t sum = static_cast<std::int32_t>(S),
                           squares = static_cast<std::int32_t>(Q);
        const std::int32_t dot = static_cast<std::int32_t>(D);
        const double score =
            ScoreWindow(static_cast<double>(S), static_cast<double>(Q), dot, stats);
        if (std::isnan(score)) continue;
        // Every table's test, on the placement alone (a loop's tail) and on a row of copies
        // (whole blocks, its vectors, and a part); the answers must agree.
        const std::vector<std::int32_t> sums(3 * kBlockOutputs, sum),
            squareSums(3 * kBlockOutputs, squares);
        const std::vector<std::int32_t> dots(3 * kBlockOutputs, dot);
        auto mayReach = [&](const ScoreFilter& filter) {
          const bool one = MayReach(filter, &sum, &squares, &dot, 1);
          for (const MatchKernels* kernels : test::MatchKernelsHere()) {
            std::uint8_t flag = 1;
            kernels->mayReach(filter, &sum, &squares, &dot, 1, &flag);
            EXPECT_EQ(one, flag == 1) << kernels->name;
            // A row of two whole blocks and a part, the first skipped: it stays clear.
            const std::int32_t count = 2 * kBlockOutputs + 5;
            std::uint8_t flags[3] = {0, 1, 1};
            kernels->mayReach(filter, sums.data(), squareSums.data(), dots.data(), count, flags);
            EXPECT_EQ(0, flags[0]) << kernels->name;
            EXPECT_EQ(one, flags[1] == 1) << kernels->name << ", a block";
            EXPECT_EQ(one, flags[2] == 1) << kernels->name << ", a part";
          }
          return one;
        };
        SCOPED_TRACE(testing::Message() << "n " << n << ", window " << static_cast<int>(kind)
                                        << ", trial " << trial << ", score " << score);
        const double inf = std::numeric_limits<double>::infinity();
        for (double threshold : {score, std::nextafter(score, -inf), std::nextafter(score, inf)}) {
          if (!(threshold > 0)) continue;
          const ScoreFilter filter(stats, threshold);
          ASSERT_TRUE(filter.on);
          if (score >= threshold) {
            EXPECT_TRUE(mayReach(filter)) << "threshold " << threshold;
          }
        }
        if (score + 0.01 > 0) {
          EXPECT_FALSE(mayReach(ScoreFilter(stats, score + 0.01)))
              << "a score 0.01 below the threshold";
        }
      }
    }
  }
}

TEST(ScoreFilter, IsOffWithoutAPositiveFiniteThreshold) {
  const TemplateStats stats{64, 5000, 420000, 100};
  for (double threshold : {0.0, -0.5, std::numeric_limits<double>::infinity(), std::nan("")})
    EXPECT_FALSE(ScoreFilter(stats, threshold).on) << threshold;
}

}  // namespace
}  // namespace imgseek
