// Every table's four-byte pixel row against the plain one: widths below, at and above the 16-,
// 32- and 64-pixel steps, both weight orders, extreme bytes, and rows exactly as long as their
// pixels.
#include "decode/reduce_rows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "support/kernel_tables.h"

namespace imgseek::test {
namespace {

TEST(ReduceRow4, EveryTableEqualsThePlainRow) {
  const GrayWeights weights[] = {{77, 150, 29}, {29, 150, 77}};
  std::uint32_t seed = 3;
  for (const ReduceRowKernels* rows : ReduceRowKernelsHere()) {
    for (const GrayWeights& w : weights) {
      for (int width : {0, 1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100, 127, 128, 129}) {
        for (int fill : {-1, 0, 255}) {  // -1: random bytes
          const std::size_t bytes = 4 * static_cast<std::size_t>(width);
          std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[bytes + 1]);  // + 1: never empty
          for (std::size_t i = 0; i < bytes; ++i) {
            seed = seed * 1664525u + 1013904223u;
            in[i] = static_cast<std::uint8_t>(fill < 0 ? seed >> 24 : fill);
          }
          std::vector<std::uint8_t> plain(static_cast<std::size_t>(width) + 1, 0xCD);
          ReduceRowFrom(in.get(), 4, 0, width, w, plain.data());
          std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[static_cast<std::size_t>(width) + 1]);
          out[width] = 0xCD;
          rows->row4(in.get(), width, w, out.get());
          for (int x = 0; x <= width; ++x)
            ASSERT_EQ(plain[x], out[x]) << rows->name << ": weights " << w.first << ", width " << width << ", fill "
                                        << fill << ", x " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace imgseek::test
