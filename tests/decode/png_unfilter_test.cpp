// PNG's row filters undone a pixel at a time against the byte-at-a-time definition
// (stbi__create_png_image_raw's loops): every filter type, pixel size and width, with and
// without a row above, rows that end at the end of their allocation.
#include "decode/formats/png_unfilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace imgseek {
namespace {

int PlainPaeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Each byte from the unfiltered bytes to its left (one pixel back) and above.
void PlainUnfilter(int bpp, unsigned filter, std::vector<std::uint8_t>& cur,
                   const std::vector<std::uint8_t>* prior) {
  for (std::size_t k = 0; k < cur.size(); ++k) {
    const int a = k >= static_cast<std::size_t>(bpp) ? cur[k - bpp] : 0;
    const int b = prior != nullptr ? (*prior)[k] : 0;
    const int c = prior != nullptr && k >= static_cast<std::size_t>(bpp) ? (*prior)[k - bpp] : 0;
    int predictor = 0;
    switch (filter) {
      case 1: predictor = a; break;
      case 2: predictor = b; break;
      case 3: predictor = (a + b) >> 1; break;
      case 4: predictor = PlainPaeth(a, b, c); break;
      default: break;
    }
    cur[k] = static_cast<std::uint8_t>(cur[k] + predictor);
  }
}

TEST(PngUnfilter, EveryFilterPixelSizeAndWidthAsTheBytewiseDefinition) {
  std::mt19937 random(11);
  for (int bpp : {1, 2, 3, 4, 6, 8})
    for (unsigned filter = 0; filter <= 5; ++filter)  // 5: none of PNG's, left as it is
      for (int pixels : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 33, 100})
        for (bool above : {false, true}) {
          const std::size_t n = static_cast<std::size_t>(bpp) * pixels;
          std::vector<std::uint8_t> prior(n), row(n);
          // Extreme bytes as often as others: the means and Paeth's ties meet their edges.
          auto byte = [&] {
            const unsigned r = random() % 4;
            return static_cast<std::uint8_t>(r == 0 ? 0 : r == 1 ? 255 : random());
          };
          for (std::uint8_t& v : prior) v = byte();
          for (std::uint8_t& v : row) v = byte();
          std::vector<std::uint8_t> expected = row;
          PlainUnfilter(bpp, filter, expected, above ? &prior : nullptr);
          UnfilterRow(bpp, filter, row.data(), above ? prior.data() : nullptr,
                      static_cast<std::uint32_t>(n));
          ASSERT_EQ(expected, row) << "bpp " << bpp << ", filter " << filter << ", " << pixels
                                   << " pixels, " << (above ? "a row above" : "the first row");
        }
}

}  // namespace
}  // namespace imgseek
