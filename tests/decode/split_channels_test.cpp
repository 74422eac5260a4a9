// Interleaved pixels into planes on the team: every plane's bytes equal the byte at its offset,
// for 3- and 4-byte pixels, padded rows, one thread and several (images large enough that the
// team splits the rows), and a single row.
#include "decode/split_channels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace imgseek {
namespace {

TEST(SplitChannels, EveryPlaneHoldsItsBytes) {
  struct Case {
    int bytes, width, height, padding, count;
    int offsets[4];
  };
  const Case cases[] = {
      {3, 700, 300, 0, 3, {0, 1, 2}},
      {3, 513, 257, 5, 3, {2, 1, 0}},
      {4, 640, 480, 12, 4, {2, 1, 0, 3}},
      {4, 31, 1, 0, 1, {3}},
  };
  for (const Case& c : cases) {
    const std::ptrdiff_t stride = static_cast<std::ptrdiff_t>(c.width) * c.bytes + c.padding;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * c.height);
    std::uint32_t seed = 7;
    for (std::uint8_t& p : pixels)
      p = static_cast<std::uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (int threads : {1, 4}) {
      SCOPED_TRACE(testing::Message()
                   << c.bytes << "-byte " << c.width << "x" << c.height << ", threads " << threads);
      Image planes[4];
      for (int k = 0; k < c.count; ++k) planes[k] = Image(c.width, c.height);
      SplitChannels(pixels.data(), c.width, c.height, stride, c.bytes, c.offsets, c.count, planes,
                    threads);
      for (int k = 0; k < c.count; ++k)
        for (int y = 0; y < c.height; ++y)
          for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(pixels[static_cast<std::size_t>(y * stride + x * c.bytes + c.offsets[k])],
                      planes[k].data()[static_cast<std::size_t>(y) * c.width + x])
                << "plane " << k << " at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace imgseek
