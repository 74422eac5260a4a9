// The across-placements kernels of every table, and the row pairing they read, against plain
// loops over the same integers: odd and even tap counts, one and two placement rows, blocks
// switched on and off, 1 to 17 blocks, in buffers exactly as large as the kernels may read.
#include "match/correlation_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "support/kernel_tables.h"

namespace imgseek {
namespace {

std::uint32_t Next(std::uint32_t& seed) { return seed = seed * 1664525u + 1013904223u; }

// A heap block of exactly n entries, so that a read past its end reaches the sanitizer.
template <class T>
std::unique_ptr<T[]> Exact(std::size_t n) {
  return std::unique_ptr<T[]>(new T[n]);
}

TEST(PairRow, EveryTablePairsNeighboursAndReadsOnlyWhatIsAvailable) {
  std::uint32_t seed = 5;
  for (const MatchKernels* kernels : test::MatchKernelsHere()) {
    for (int available = 1; available <= 40; ++available) {
      for (int count : {1, 2, 15, 16, 17, 31, 32, 33, 47}) {
        auto row = Exact<std::uint8_t>(static_cast<std::size_t>(available));
        for (int c = 0; c < available; ++c) row[c] = static_cast<std::uint8_t>(Next(seed) >> 24);
        std::vector<std::int32_t> pairs(static_cast<std::size_t>(count), -1);
        kernels->pair(row.get(), available, count, pairs.data());
        for (int c = 0; c < count; ++c) {
          const std::int32_t low = c < available ? row[c] : 0;
          const std::int32_t high = c + 1 < available ? row[c + 1] : 0;
          ASSERT_EQ(low | high << 16, pairs[c])
              << kernels->name << ": available " << available << ", count " << count << ", c " << c;
        }
      }
    }
  }
}

struct Shape {
  int tapsPerRow, h, blocks, rows;
};

// dots[i][x] for an active block: the two products of each tap pair with its paired pixels.
std::int32_t PlainDot(const std::vector<std::int32_t>& pairs, std::ptrdiff_t pairStride,
                      const std::vector<std::int32_t>& taps, const Shape& s, int i, int x) {
  std::int64_t total = 0;
  for (int r = 0; r < s.h; ++r)
    for (int k = 0; k < s.tapsPerRow; ++k) {
      const std::int32_t p = pairs[static_cast<std::size_t>((i + r) * pairStride + x + 2 * k)];
      const std::int32_t t = taps[static_cast<std::size_t>(r * s.tapsPerRow + k)];
      total += static_cast<std::int64_t>(p & 0xFFFF) * (t & 0xFFFF) + static_cast<std::int64_t>(p >> 16) * (t >> 16);
    }
  return static_cast<std::int32_t>(total);
}

TEST(CorrelateBlocks, EveryTableEqualsThePlainSums) {
  std::vector<Shape> shapes;
  for (int taps : {1, 2, 3, 4, 8, 13})
    for (int h : {1, 2, 5})
      for (int blocks : {1, 2, 3, 17})
        for (int rows : {1, 2}) shapes.push_back({taps, h, blocks, rows});
  // Pixels near 255 make the largest sums; the lanes hold them (tap pairs x h <= 33,025 / 2).
  std::uint32_t seed = 11;
  for (const MatchKernels* kernels : test::MatchKernelsHere()) {
    for (const Shape& s : shapes) {
      const std::ptrdiff_t pairCount = static_cast<std::ptrdiff_t>(kBlockOutputs) * s.blocks + 2 * s.tapsPerRow - 1;
      const int pairRows = s.h + s.rows - 1;
      // The last paired row ends exactly where the block does.
      const std::size_t pairEntries = static_cast<std::size_t>((pairRows - 1) * pairCount + pairCount);
      auto pairs = Exact<std::int32_t>(pairEntries);
      std::vector<std::int32_t> plainPairs(pairEntries);
      for (std::size_t e = 0; e < pairEntries; ++e) {
        const std::int32_t low = 200 + static_cast<std::int32_t>(Next(seed) >> 26);
        const std::int32_t high = static_cast<std::int32_t>(Next(seed) >> 24);
        pairs[e] = plainPairs[e] = low | high << 16;
      }
      std::vector<std::int32_t> taps(static_cast<std::size_t>(s.h * s.tapsPerRow));
      for (auto& t : taps) t = static_cast<std::int32_t>(Next(seed) >> 24) | static_cast<std::int32_t>(Next(seed) >> 24) << 16;
      std::vector<std::uint8_t> active(static_cast<std::size_t>(s.blocks));
      for (int b = 0; b < s.blocks; ++b) active[b] = (b % 3 != 1) || s.blocks == 1;
      const std::ptrdiff_t dotStride = static_cast<std::ptrdiff_t>(kBlockOutputs) * s.blocks;
      const std::size_t dotEntries = static_cast<std::size_t>(s.rows * dotStride);
      auto dots = Exact<std::int32_t>(dotEntries);
      for (std::size_t e = 0; e < dotEntries; ++e) dots[e] = -7;

      kernels->correlate(pairs.get(), pairCount, taps.data(), s.tapsPerRow, s.h, active.data(),
                         s.blocks, s.rows, dots.get(), dotStride);
      for (int i = 0; i < s.rows; ++i)
        for (int x = 0; x < dotStride; ++x) {
          // An inactive block's dots are computed or left as they were, never anything else.
          const std::int32_t want = PlainDot(plainPairs, pairCount, taps, s, i, x);
          const std::int32_t got = dots[static_cast<std::size_t>(i * dotStride + x)];
          if (!active[x / kBlockOutputs] && got == -7) continue;
          ASSERT_EQ(want, got) << kernels->name << ": taps " << s.tapsPerRow << ", h " << s.h << ", blocks "
                               << s.blocks << ", rows " << s.rows << ", at " << i << "," << x;
        }
    }
  }
}

}  // namespace
}  // namespace imgseek
