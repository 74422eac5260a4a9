// The across-placements kernels of every table, and the row pairing they read, against plain
// loops over the same integers: odd and even tap counts, one and two placement rows, blocks
// switched on and off, 1 to 17 blocks, in buffers exactly as large as the kernels may read; and
// the byte dot products' packing and kernel where a table has them.
#include "match/kernels/correlation_rows.h"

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

// Both packings: pairs (two pixels a lane as 16-bit halves, every table) and quads (four as
// bytes, the tables with byte dot products); counts past what is available by more than a
// vector, which the vector packings fill with zeros.
TEST(PackRow, EveryTablePacksNeighboursAndReadsOnlyWhatIsAvailable) {
  struct Packing {
    const char* name;
    PairRowFn MatchKernels::*fn;
    int pixels, bits;  // pixels a lane, bits apart
  };
  const Packing packings[] = {{"pairs", &MatchKernels::pair, 2, 16},
                              {"quads", &MatchKernels::quad, 4, 8}};
  std::uint32_t seed = 5;
  for (const MatchKernels* kernels : test::MatchKernelsHere())
    for (const Packing& packing : packings) {
      const PairRowFn pack = kernels->*packing.fn;
      if (pack == nullptr) continue;
      for (int available = 1; available <= 40; ++available) {
        for (int count : {1, 2, 15, 16, 17, 31, 32, 33, 47, 64, 100}) {
          auto row = Exact<std::uint8_t>(static_cast<std::size_t>(available));
          for (int c = 0; c < available; ++c) row[c] = static_cast<std::uint8_t>(Next(seed) >> 24);
          std::vector<std::int32_t> packed(static_cast<std::size_t>(count), -1);
          pack(row.get(), available, count, packed.data());
          for (int c = 0; c < count; ++c) {
            std::uint32_t want = 0;
            for (int j = 0; j < packing.pixels; ++j)
              if (c + j < available)
                want |= static_cast<std::uint32_t>(row[c + j]) << (packing.bits * j);
            ASSERT_EQ(static_cast<std::int32_t>(want), packed[c])
                << kernels->name << " " << packing.name << ": available " << available << ", count "
                << count << ", c " << c;
          }
        }
      }
    }
}

// The byte form against the window's own sum of products: template pixels 0 and 255 (taps -128
// and 127) among random ones, sources near 255, widths that leave 0 to 3 columns of the last tap
// empty, and a template of 32,000 pixels of 255 over sources of 255 (the largest cross term).
TEST(CorrelateBytes, EveryByteTableEqualsTheWindowSums) {
  struct ByteShape {
    int w, h, blocks, rows;
    bool all255;
  };
  std::vector<ByteShape> shapes;
  for (int w : {1, 3, 4, 5, 8, 13, 24})
    for (int h : {1, 2, 5})
      for (int blocks : {1, 2, 3, 17})
        for (int rows : {1, 2}) shapes.push_back({w, h, blocks, rows, false});
  shapes.push_back({32, 1000, 2, 2, true});
  std::uint32_t seed = 13;
  for (const MatchKernels* kernels : test::MatchKernelsHere()) {
    if (kernels->correlateBytes == nullptr) continue;
    for (const ByteShape& s : shapes) {
      SCOPED_TRACE(testing::Message() << kernels->name << ": " << s.w << "x" << s.h << ", blocks "
                                      << s.blocks << ", rows " << s.rows);
      const int tapsPerRow = (s.w + 3) / 4;
      const int columns = kBlockOutputs * s.blocks;  // placements a row
      const int span = columns + s.w - 1;
      const int sourceRows = s.h + s.rows - 1;
      std::vector<std::uint8_t> source(static_cast<std::size_t>(sourceRows) * span);
      for (auto& p : source)
        p = s.all255 ? 255 : static_cast<std::uint8_t>(200 + (Next(seed) >> 26));
      std::vector<std::uint8_t> templ(static_cast<std::size_t>(s.w) * s.h);
      for (std::size_t i = 0; i < templ.size(); ++i)
        templ[i] = s.all255     ? 255
                   : i % 7 == 0 ? 0
                   : i % 7 == 1 ? 255
                                : static_cast<std::uint8_t>(Next(seed) >> 24);
      std::vector<std::int32_t> taps(static_cast<std::size_t>(s.h) * tapsPerRow, 0);
      for (int r = 0; r < s.h; ++r)
        for (int c = 0; c < s.w; ++c) {
          const std::uint32_t byte =
              static_cast<std::uint8_t>(templ[static_cast<std::size_t>(r) * s.w + c] - 128);
          taps[static_cast<std::size_t>(r) * tapsPerRow + c / 4] |=
              static_cast<std::int32_t>(byte << (8 * (c % 4)));
        }
      // Quad rows exactly as long as the kernel may read.
      const std::ptrdiff_t quadCount = columns + 4 * tapsPerRow - 1;
      auto quads = Exact<std::int32_t>(static_cast<std::size_t>(sourceRows) * quadCount);
      for (int r = 0; r < sourceRows; ++r)
        kernels->quad(source.data() + static_cast<std::ptrdiff_t>(r) * span, span,
                      static_cast<std::int32_t>(quadCount), quads.get() + r * quadCount);
      std::vector<std::int32_t> sums(static_cast<std::size_t>(s.rows) * columns), want(sums.size());
      for (int i = 0; i < s.rows; ++i)
        for (int x = 0; x < columns; ++x) {
          std::int64_t sum = 0, dot = 0;
          for (int r = 0; r < s.h; ++r)
            for (int c = 0; c < s.w; ++c) {
              const std::int64_t p = source[static_cast<std::size_t>(i + r) * span + x + c];
              sum += p;
              dot += p * templ[static_cast<std::size_t>(r) * s.w + c];
            }
          sums[static_cast<std::size_t>(i) * columns + x] = static_cast<std::int32_t>(sum);
          want[static_cast<std::size_t>(i) * columns + x] = static_cast<std::int32_t>(dot);
        }
      std::vector<std::uint8_t> active(static_cast<std::size_t>(s.blocks));
      for (int b = 0; b < s.blocks; ++b) active[b] = (b % 3 != 1) || s.blocks == 1;
      std::vector<std::int32_t> dots(sums.size(), -7);
      kernels->correlateBytes(quads.get(), quadCount, taps.data(), tapsPerRow, s.h, active.data(),
                              s.blocks, s.rows, sums.data(), dots.data(), columns);
      for (std::size_t e = 0; e < dots.size(); ++e) {
        if (!active[static_cast<std::size_t>(e % columns) / kBlockOutputs] && dots[e] == -7)
          continue;
        ASSERT_EQ(want[e], dots[e]) << "row " << e / columns << ", placement " << e % columns;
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
      total += static_cast<std::int64_t>(p & 0xFFFF) * (t & 0xFFFF) +
               static_cast<std::int64_t>(p >> 16) * (t >> 16);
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
      const std::ptrdiff_t pairCount =
          static_cast<std::ptrdiff_t>(kBlockOutputs) * s.blocks + 2 * s.tapsPerRow - 1;
      const int pairRows = s.h + s.rows - 1;
      // The last paired row ends exactly where the block does.
      const std::size_t pairEntries =
          static_cast<std::size_t>((pairRows - 1) * pairCount + pairCount);
      auto pairs = Exact<std::int32_t>(pairEntries);
      std::vector<std::int32_t> plainPairs(pairEntries);
      for (std::size_t e = 0; e < pairEntries; ++e) {
        const std::int32_t low = 200 + static_cast<std::int32_t>(Next(seed) >> 26);
        const std::int32_t high = static_cast<std::int32_t>(Next(seed) >> 24);
        pairs[e] = plainPairs[e] = low | high << 16;
      }
      std::vector<std::int32_t> taps(static_cast<std::size_t>(s.h * s.tapsPerRow));
      for (auto& t : taps)
        t = static_cast<std::int32_t>(Next(seed) >> 24) |
            static_cast<std::int32_t>(Next(seed) >> 24) << 16;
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
          ASSERT_EQ(want, got) << kernels->name << ": taps " << s.tapsPerRow << ", h " << s.h
                               << ", blocks " << s.blocks << ", rows " << s.rows << ", at " << i
                               << "," << x;
        }
    }
  }
}

}  // namespace
}  // namespace imgseek
