// Rows made on demand: whatever ranges threads ask for at once, each block is made exactly once,
// every row asked for is made before Ready returns, and what its maker wrote is what the asker
// reads.
#include "base/rows_on_demand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "base/parallel_for.h"

namespace imgseek {
namespace {

// Row y made holds y + 1 in every byte, and counts how often it was made.
class CountedRows final : public RowsOnDemand {
 public:
  CountedRows(std::int32_t height, std::int32_t width)
      : RowsOnDemand(height), width_(width), pixels_(static_cast<std::size_t>(height) * width),
        made_(static_cast<std::size_t>(height)) {}
  // True when row y holds what its maker wrote.
  bool Holds(std::int32_t y) const {
    const auto* row = pixels_.data() + static_cast<std::size_t>(y) * width_;
    return std::all_of(row, row + width_,
                       [&](std::uint8_t v) { return v == static_cast<std::uint8_t>(y + 1); });
  }
  int Made(std::int32_t y) const { return made_[static_cast<std::size_t>(y)].load(); }

 private:
  void MakeRows(std::int32_t first, std::int32_t end) noexcept override {
    for (std::int32_t y = first; y < end; ++y) {
      std::fill_n(pixels_.data() + static_cast<std::size_t>(y) * width_, width_,
                  static_cast<std::uint8_t>(y + 1));
      made_[static_cast<std::size_t>(y)].fetch_add(1);
    }
  }

  std::int32_t width_;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::atomic<int>> made_;
};

TEST(RowsOnDemand, OverlappingBandsOnATeamMakeEachBlockOnceBeforeItIsRead) {
  // Bands of `band` rows, each reading `overlap` rows more, as the direct scan reads a band's
  // placement rows and the template's height below them.
  for (std::int32_t height : {1, 7, 8, 9, 100, 1001})
    for (std::int32_t band : {1, 3, 8, 32})
      for (std::int32_t overlap : {0, 5, 23})
        for (std::int32_t threads : {1, 2, 3, 8}) {
          CountedRows rows(height, 37);
          const std::int32_t bands = (height + band - 1) / band;
          std::atomic<bool> unmade{false};
          auto body = [&](std::int32_t b, std::int32_t) {
            const std::int32_t first = b * band, end = std::min(height, first + band + overlap);
            rows.Ready(first, end);
            for (std::int32_t y = first; y < end; ++y)
              if (!rows.Holds(y)) unmade = true;
          };
          ParallelFor(bands, threads, body);
          SCOPED_TRACE(testing::Message() << height << " rows, bands of " << band << " + "
                                          << overlap << ", " << threads << " threads");
          EXPECT_FALSE(unmade.load());
          for (std::int32_t y = 0; y < height; ++y) ASSERT_EQ(1, rows.Made(y)) << "row " << y;
        }
}

TEST(RowsOnDemand, RangesAreClippedAndOnlyTheirBlocksAreMade) {
  CountedRows rows(50, 3);
  rows.Ready(-20, 0);  // nothing asked
  rows.Ready(60, 90);
  rows.Ready(7, 7);
  for (std::int32_t y = 0; y < 50; ++y) ASSERT_EQ(0, rows.Made(y));
  rows.Ready(-5, 3);   // the first block
  rows.Ready(49, 99);  // the last, of 2 rows
  for (std::int32_t y = 0; y < 50; ++y)
    EXPECT_EQ(y < RowsOnDemand::kBlockRows || y >= 48 ? 1 : 0, rows.Made(y)) << "row " << y;
  rows.Ready(0, 50);  // the rest, the made blocks not again
  for (std::int32_t y = 0; y < 50; ++y) EXPECT_EQ(1, rows.Made(y)) << "row " << y;
}

TEST(RowsOnDemand, ReadyOnTeamMakesEveryRowOfTheRangeOnce) {
  for (std::int32_t threads : {1, 4, 0}) {
    CountedRows rows(203, 11);
    rows.Ready(16, 20);  // one block made before
    rows.ReadyOnTeam(3, 190, threads);
    for (std::int32_t y = 0; y < 203; ++y) {
      // The range's blocks: rows 0 to 191.
      EXPECT_EQ(y < 192 ? 1 : 0, rows.Made(y)) << "row " << y << ", " << threads << " threads";
      if (y < 192) {
        EXPECT_TRUE(rows.Holds(y)) << "row " << y;
      }
    }
  }
}

}  // namespace
}  // namespace imgseek
