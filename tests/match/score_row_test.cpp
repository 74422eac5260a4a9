// The vector score kernels against ScoreWindow (and the colour and masked search's against
// ModeScoreFromSpread), bit for bit, on crafted sums: flat windows (v = 0), v just above and
// below the floor, a flat template (denominator 0, score +0), a template whose spread is NaN,
// negative and beyond-one scores, and every tail length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "match/core/mode_stats.h"
#include "match/core/score_window.h"
#include "match/kernels/correlation_rows.h"
#include "support/kernel_tables.h"

namespace imgseek {
namespace {

struct Window {
  double s, ssq;
  std::int32_t d;
};

TEST(ScoreRow, KernelsEqualTheScalarScoreBitForBit) {
  std::vector<std::pair<const char*, ScoreRowFn>> kernels;
  for (const MatchKernels* table : test::MatchKernelsHere())
    kernels.emplace_back(table->name, table->score);

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TemplateStats templates[] = {
      {64, 5000, 420000, std::sqrt(420000.0 - 5000.0 * 5000.0 / 64)},
      {64, 64 * 77.0, 64 * 77.0 * 77.0, 0.0},  // flat template: every score 0
      {3, 10, 30, nan},                        // spread NaN: every score NaN
      {33025, 33025 * 200.0, 33025 * 45000.0, std::sqrt(33025 * 45000.0 - 33025 * 40000.0)},
  };
  const Window windows[] = {
      {64 * 9.0, 64 * 81.0, 1000},  // flat: v = 0, skipped
      {3, 5, 7},                    // v = 5 - 9/64: above the floor
      {1, 1.00001, 3},              // v = 0.99..., fine
      {0, 0.00001, 0},              // v exactly the floor: skipped
      {0, 0.0000100001, 0},         // just above it
      {5000, 420000, 2147450625},   // a large cross term
      {5000, 420000, 0},            // a negative score
      {5000, 391000, 391000},       // a score above 1 for some stats
      {6604999, 33025 * 45000.0, 2147000000},
      {1e6, 1.0, 5},  // v negative: skipped
  };
  for (const TemplateStats& stats : templates) {
    for (int count = 1; count <= 10; ++count) {
      std::vector<double> sums, squares;
      std::vector<std::int32_t> dots;
      for (int i = 0; i < count; ++i) {
        const Window& w = windows[(i * 3 + count) % 10];
        sums.push_back(w.s), squares.push_back(w.ssq), dots.push_back(w.d);
      }
      for (const auto& [name, kernel] : kernels) {
        std::vector<double> scores(static_cast<std::size_t>(count));
        kernel(sums.data(), squares.data(), dots.data(), count, stats, scores.data());
        for (int i = 0; i < count; ++i) {
          const double expected = ScoreWindow(sums[i], squares[i], dots[i], stats);
          SCOPED_TRACE(testing::Message() << name << " n=" << stats.n << " count=" << count << " i="
                                          << i << " expected " << expected << " got " << scores[i]);
          if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(scores[i]));
          } else {
            EXPECT_EQ(0, std::memcmp(&expected, &scores[i], sizeof expected));
          }
        }
      }
    }
  }
}

struct ModeWindow {
  double s[kMaxChannels], v, d;
};

void ExpectSameScore(double expected, double got) {
  if (std::isnan(expected)) EXPECT_TRUE(std::isnan(got));
  else EXPECT_EQ(0, std::memcmp(&expected, &got, sizeof expected));
}

TEST(ModeScoreRow, KernelsEqualTheScalarScoreBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ModeStats colour;
  colour.n = 100, colour.sums[0] = 9000, colour.sums[1] = 12000, colour.sums[2] = 3000;
  colour.sumSquares = 3.1e6,
  colour.spread = std::sqrt(3.1e6 - (9000.0 * 9000 + 12000.0 * 12000 + 3000.0 * 3000) / 100);
  ModeStats flat = colour;
  flat.spread = 0.0;  // every score +0
  ModeStats spreadNan = colour;
  spreadNan.spread = nan;
  struct Stats {
    const ModeStats* stats;
    std::int32_t channels;
  };
  const Stats templates[] = {{&colour, 3}, {&colour, 1}, {&flat, 3}, {&spreadNan, 3}};
  const ModeWindow windows[] = {
      {{900, 1200, 300}, 0, 1000},            // no variance: NaN
      {{900, 1200, 300}, 0.00001, 5},         // exactly the floor: NaN
      {{900, 1200, 300}, 0.0000100001, 5},    // just above it
      {{25500, 25500, 25500}, 6.4e8, 6.0e9},  // large sums and cross term
      {{12, 7, 3}, 55.5, 0},                  // a negative score
      {{9000, 12000, 3000}, 1.0, 4.5e6},      // beyond one
      {{1, 2, 3}, -4.0, 9},                   // v negative: NaN
  };
  for (const Stats& t : templates)
    for (int count = 1; count <= 11; ++count) {
      std::vector<double> sums[kMaxChannels], spreads, cross;
      for (int i = 0; i < count; ++i) {
        const ModeWindow& w = windows[(i * 3 + count) % 7];
        for (int c = 0; c < kMaxChannels; ++c) sums[c].push_back(w.s[c]);
        spreads.push_back(w.v), cross.push_back(w.d);
      }
      const double* rows[kMaxChannels] = {sums[0].data(), sums[1].data(), sums[2].data()};
      for (const MatchKernels* table : test::MatchKernelsHere()) {
        std::vector<double> scores(static_cast<std::size_t>(count));
        table->modeScore(rows, t.channels, spreads.data(), cross.data(), count, *t.stats,
                         scores.data());
        for (int i = 0; i < count; ++i) {
          const double s[kMaxChannels] = {sums[0][i], sums[1][i], sums[2][i]};
          const double expected =
              spreads[i] <= kVarianceFloor
                  ? kNoScore
                  : ModeScoreFromSpread(s, spreads[i], cross[i], t.channels, *t.stats);
          SCOPED_TRACE(testing::Message()
                       << table->name << " channels=" << t.channels << " count=" << count
                       << " i=" << i << " expected " << expected << " got " << scores[i]);
          ExpectSameScore(expected, scores[i]);
        }
      }
    }
}

}  // namespace
}  // namespace imgseek
