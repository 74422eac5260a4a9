// ReduceRow3 (three-byte pixels through the four-byte kernel) against the plain three-byte
// loop, for widths around its chunk of 256 pixels and the kernel's 16-pixel step, both weight
// orders, each row in a block that ends with its last byte (the sanitizer build catches a read
// past it).
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "decode/formats/three_byte_rows.h"

namespace imgseek {
namespace {

TEST(ThreeByteRows, EqualThePlainLoop) {
  std::mt19937 random(5);
  for (const GrayWeights w : {GrayWeights{77, 150, 29}, GrayWeights{29, 150, 77}})
    for (const std::int32_t width :
         {1, 2, 3, 15, 16, 17, 18, 255, 256, 257, 258, 273, 511, 512, 513, 1920}) {
      std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
      for (auto& b : row) b = static_cast<std::uint8_t>(random());
      std::vector<std::uint8_t> fast(static_cast<std::size_t>(width)), plain(fast.size());
      ReduceRow3(row.data(), width, w, fast.data());
      ReduceRowFrom(row.data(), 3, 0, width, w, plain.data());
      EXPECT_EQ(fast, plain) << "width " << width << " first weight " << w.first;
    }
}

}  // namespace
}  // namespace imgseek
