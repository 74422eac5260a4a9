// Every dot-product kernel equals the definition: block-boundary widths, heights, offsets,
// windows at the right edge of buffers that end exactly where their allocation ends, and sums
// beyond 32 bits.
#include <gtest/gtest.h>

#include <vector>

#include "match/kernels/dot_product.h"
#include "reference/match_reference.h"
#include "support/kernel_tables.h"

namespace imgseek {
namespace {

struct Kernel {
  const char* name;
  DotProductKernel fn;
};

std::vector<Kernel> KernelsHere() {
  std::vector<Kernel> kernels;
  for (const MatchKernels* table : test::MatchKernelsHere())
    kernels.push_back({table->name, table->dot});
  return kernels;
}

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> v(n);
  for (auto& b : v) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);  // covers 0..255, half of it >= 128
  }
  return v;
}

TEST(DotProduct, KernelsEqualDefinitionAcrossWidthsHeightsAndOffsets) {
  const int widths[] = {1, 2, 7, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 95, 96, 97, 130};
  const int heights[] = {1, 2, 3, 9};
  for (const Kernel& k : KernelsHere()) {
    for (int w : widths) {
      for (int h : heights) {
        const int W = w + 5;
        // Exact-size buffers: a read past the last window byte leaves the allocation.
        const auto source = Pattern(static_cast<std::size_t>(W) * h, w * 31u + h);
        const auto templ = Pattern(static_cast<std::size_t>(w) * h, w * 7u + h * 3u);
        for (int x : {0, 1, 3, W - w}) {
          SCOPED_TRACE(testing::Message() << k.name << " w=" << w << " h=" << h << " x=" << x);
          EXPECT_EQ(DotProductReference(source.data(), templ.data(), w, h, W, x),
                    k.fn(source.data(), templ.data(), w, h, W, x));
        }
      }
    }
  }
}

TEST(DotProduct, KnownSums) {
  struct Case {
    const char* what;
    int w, h;
    std::uint8_t value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"all zero", 40, 3, 0, 0},
      {"bytes of 128 and above count as positive", 4, 4, 200, 640000},
      {"largest sum inside 31 bits", 1321, 25, 255, 2147450625},  // 33,025 pixels
      {"one pixel more no longer wraps", 33026, 1, 255, 2147515650},
      {"200 x 200 all white", 200, 200, 255, 2601000000LL},
      // Wider than the lanes could hold without flushing: 9,000 steps of 32 bytes.
      {"very wide row", 288000, 1, 255, 288000LL * 65025},
  };
  for (const Kernel& k : KernelsHere()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << k.name << ": " << c.what);
      const std::vector<std::uint8_t> source(static_cast<std::size_t>(c.w) * c.h, c.value);
      const std::vector<std::uint8_t> templ(source.size(), c.value);
      EXPECT_EQ(c.expected, DotProductReference(source.data(), templ.data(), c.w, c.h, c.w, 0));
      EXPECT_EQ(c.expected, k.fn(source.data(), templ.data(), c.w, c.h, c.w, 0));
    }
  }
}

}  // namespace
}  // namespace imgseek
