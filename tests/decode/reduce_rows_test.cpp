// Every table's four-byte pixel row against the plain one: widths below, at and above the 16-,
// 32- and 64-pixel steps, both weight orders, extreme bytes, and rows exactly as long as their
// pixels.
#include "decode/reduce_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "support/kernel_tables.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

TEST(ReduceRow4, EveryTableEqualsThePlainRow) {
  const GrayWeights weights[] = {{77, 150, 29}, {29, 150, 77}};
  std::uint32_t seed = 3;
  for (const ReduceRowKernels* rows : ReduceRowKernelsHere()) {
    for (const GrayWeights& w : weights) {
      for (int width :
           {0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100, 127, 128, 129}) {
        for (int fill : {-1, 0, 255}) {  // -1: random bytes
          const std::size_t bytes = 4 * static_cast<std::size_t>(width);
          std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[bytes + 1]);  // + 1: never empty
          for (std::size_t i = 0; i < bytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            in[i] = static_cast<std::uint8_t>(fill < 0 ? seed >> 24 : fill);
          }
          std::vector<std::uint8_t> plain(static_cast<std::size_t>(width) + 1, 0xCD);
          ReduceRowFrom(in.get(), 4, 0, width, w, plain.data());
          std::unique_ptr<std::uint8_t[]> out(
              new std::uint8_t[static_cast<std::size_t>(width) + 1]);
          out[width] = 0xCD;
          rows->row4(in.get(), width, w, out.get());
          for (int x = 0; x <= width; ++x)
            ASSERT_EQ(plain[x], out[x]) << rows->name << ": weights " << w.first << ", width "
                                        << width << ", fill " << fill << ", x " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace imgseek::test

// Both rows of every table on rows whose last byte is the last readable one of their page (the
// three-byte row reads words of four bytes: its last pixel must not), across the vector steps
// and the three-byte row's chunk of 256 pixels.
namespace imgseek::test {
namespace {

TEST(ReduceRows, EveryTableEqualsThePlainRowAtAPageEdge) {
  std::uint32_t seed = 11;
  for (const ReduceRowKernels* rows : ReduceRowKernelsHere())
    for (const int bytes : {3, 4})
      for (const GrayWeights& w : {GrayWeights{77, 150, 29}, GrayWeights{29, 150, 77}})
        for (const int width : {1, 2, 15, 16, 17, 33, 64, 65, 255, 256, 257, 258, 513, 1921}) {
          PixelBuffer row;
          row.bytes.resize(static_cast<std::size_t>(width) * bytes);
          for (auto& b : row.bytes)
            b = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
          row.image.data = row.bytes.data();
          const GuardedBuffer guarded(row, false);
          const auto* in = static_cast<const std::uint8_t*>(guarded.image().data);
          std::vector<std::uint8_t> plain(static_cast<std::size_t>(width)),
              fast(plain.size() + 1, 0xCD);
          ReduceRowFrom(in, bytes, 0, width, w, plain.data());
          (bytes == 4 ? rows->row4 : rows->row3)(in, width, w, fast.data());
          EXPECT_EQ(fast[width], 0xCD) << rows->name << ": a byte past the row written";
          fast.pop_back();
          EXPECT_EQ(fast, plain) << rows->name << ": " << bytes << "-byte pixels, weights "
                                 << w.first << ", width " << width;
        }
}

}  // namespace
}  // namespace imgseek::test
