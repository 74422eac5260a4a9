// The window sums within the 32-bit lanes, by every kernel table, against 64-bit sums taken
// window by window: the sums and the flat blocks, on the largest sums the lanes allow (all 255
// with w x h next to kMaxLanePixels, so the running totals wrap many times), on rows that end
// inside a block, on windows that are flat in some blocks only, and on the largest spreads on
// either side of the 32-bit flatness test's range.
#include "match/kernels/lane_window_sums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/kernel_tables.h"

namespace imgseek {
namespace {

// Stripes: columns alternately 0 and 255 (128), the largest spread of a window (a spread
// n x Ssq - S x S of exactly 2^32 for 32 x 32 windows).
enum class Pixels { All255, Random, FlatButOne, Zero, Stripes255, Stripes128 };

struct Case {
  std::int32_t w, h, columns;  // template size; placements in a row
  Pixels pixels;
};

TEST(LaneWindowSums, EqualWindowByWindowSums) {
  const Case cases[] = {
      {181, 182, 512, Pixels::All255},  // 32,942 pixels: sums of squares near 2^31
      {1, 33025, 40, Pixels::All255},
      {33025, 1, 33, Pixels::All255},
      {8, 8, 512, Pixels::Random},
      {24, 24, 100, Pixels::Random},
      {9, 4, 70, Pixels::Random},
      {1, 1, 31, Pixels::Random},
      {128, 250, 40, Pixels::All255},
      {7, 3, 97, Pixels::FlatButOne},
      {5, 5, 64, Pixels::Zero},
      {24, 24, 100, Pixels::FlatButOne},
      {2, 257, 70, Pixels::Stripes255},  // n = 514: a spread just below 2^32
      {32, 32, 70, Pixels::Stripes128},  // a spread of 2^32, zero modulo 2^32
      {16, 16, 45, Pixels::Random},
      {16, 32, 100, Pixels::FlatButOne},  // the widest short windows
      {4, 6, 90, Pixels::FlatButOne},
      {8, 2, 17, Pixels::Random},  // rows shorter than a vector
  };
  std::uint32_t seed = 5;
  for (const MatchKernels* kernels : test::MatchKernelsHere())
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << kernels->name << ": " << c.w << "x" << c.h << ", "
                                      << c.columns << " columns");
      const std::int32_t span = c.columns + c.w - 1, rows = c.h + 3;
      std::vector<std::uint8_t> image(static_cast<std::size_t>(span) * rows);
      for (std::size_t i = 0; i < image.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        switch (c.pixels) {
          case Pixels::All255: image[i] = 255; break;
          case Pixels::Random: image[i] = static_cast<std::uint8_t>(seed >> 24); break;
          case Pixels::FlatButOne:
            image[i] = i == static_cast<std::size_t>(span) * 2 + 70 ? 9 : 200;
            break;
          case Pixels::Zero: image[i] = 0; break;
          case Pixels::Stripes255: image[i] = i % span % 2 ? 255 : 0; break;
          case Pixels::Stripes128: image[i] = i % span % 2 ? 128 : 0; break;
        }
      }
      LaneWindowSums lane;
      lane.Resize(static_cast<std::size_t>(span));
      std::vector<std::int32_t> s(c.columns), q(c.columns);
      const std::int32_t blocks = (c.columns + kBlockOutputs - 1) / kBlockOutputs;
      const std::int32_t n = c.w * c.h;
      lane.Start(image.data(), span, span, c.h);
      for (std::int32_t yi = 0; yi < rows - c.h + 1; ++yi) {
        if (yi > 0) lane.Slide(*kernels, image.data(), span, span, c.h, yi);
        std::vector<std::uint8_t> active(blocks, 0), wanted(blocks, 0);
        lane.Row(*kernels, c.w, c.columns, n, s.data(), q.data(), active.data());
        for (std::int32_t x = 0; x < c.columns; ++x) {
          std::int64_t ws = 0, wq = 0;
          for (std::int32_t r = yi; r < yi + c.h; ++r)
            for (std::int32_t k = x; k < x + c.w; ++k) {
              const std::int64_t p = image[static_cast<std::size_t>(r) * span + k];
              ws += p, wq += p * p;
            }
          ASSERT_EQ(ws, s[x]) << "sum at row " << yi << ", column " << x;
          ASSERT_EQ(wq, q[x]) << "squares at row " << yi << ", column " << x;
          if (static_cast<std::int64_t>(n) * wq != ws * ws) wanted[x / kBlockOutputs] = 1;
        }
        ASSERT_EQ(wanted, active) << "flat blocks at row " << yi;
      }
    }
}

}  // namespace
}  // namespace imgseek
