// The exact 5 x 5 smoothing: worked example, truncation, the untouched frame, tiny images.
#include <gtest/gtest.h>

#include "reference/smooth_gaussian.h"
#include "support/gray_pixels.h"

namespace imgseek::test {
namespace {

// Checks the 5 x 5 integer smoothing against values worked out by hand: each output is a weighted
// sum divided by 289 with the fraction dropped. Impulse sets a single pixel, so the outputs around
// it show the kernel weights one at a time. SmoothGaussian is expected to write just the pixels at
// least two away from every side, so some tests prefill the target to see what it left alone.
GrayPixels Impulse(int w, int h, int x, int y, std::uint8_t v) {
  GrayPixels image(w, h);
  image.pixels[static_cast<std::size_t>(y) * w + x] = v;
  return image;
}

TEST(SmoothGaussian, ImpulseGivesTheTruncatedKernel) {
  const GrayPixels source = Impulse(9, 9, 4, 4, 255);
  GrayPixels target(9, 9);
  SmoothGaussian(source.View(), target.pixels.data());
  // The values fit weights that are products of 2, 4, 5, 4, 2, which add up to 17, and 17 * 17 =
  // 289. For example 4 * 5 = 20 gives 5100 / 289 = 17.6, hence 17.
  const std::uint8_t block[5][5] = {
      {3, 7, 8, 7, 3}, {7, 14, 17, 14, 7}, {8, 17, 22, 17, 8}, {7, 14, 17, 14, 7}, {3, 7, 8, 7, 3}};
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x) {
      const bool inside = x >= 2 && x <= 6 && y >= 2 && y <= 6;
      EXPECT_EQ(inside ? block[y - 2][x - 2] : 0, target.pixels[y * 9 + x]) << x << "," << y;
    }
}

TEST(SmoothGaussian, WritesOnlyTheInteriorAndTruncates) {
  struct Case {
    const char* what;
    int w, h;
    GrayPixels source;
    int x, y;           // a pixel to look at
    std::uint8_t want;  // its value, with the target prefilled with 77
  };
  GrayPixels uniform(7, 6);
  uniform.pixels.assign(42, 200);
  const Case cases[] = {
      {"corner weight 4: 1020 / 289 = 3.53 truncates to 3", 9, 9, Impulse(9, 9, 6, 6, 255), 4, 4,
       3},
      {"centre weight 25 of a 1: 25 / 289 truncates to 0", 9, 9, Impulse(9, 9, 4, 4, 1), 4, 4, 0},
      {"5 x 5 writes its single interior pixel", 5, 5, Impulse(5, 5, 2, 2, 255), 2, 2, 22},
      {"uniform stays uniform inside", 7, 6, uniform, 4, 3, 200},
      {"frame column 1 keeps the target's value", 7, 6, uniform, 1, 3, 77},
      {"frame row H-2 keeps the target's value", 7, 6, uniform, 3, 4, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GrayPixels target(c.w, c.h);
    // The prefill tells a written 0 from an untouched pixel: the case that wants 0 proves a write,
    // the frame cases prove there was none.
    target.pixels.assign(target.pixels.size(), 77);
    SmoothGaussian(c.source.View(), target.pixels.data());
    EXPECT_EQ(c.want, target.pixels[c.y * c.w + c.x]);
  }
}

// Interior columns run from 2 to w - 3, an empty range for w = 4, and rows likewise.
TEST(SmoothGaussian, ImagesBelowFivePixelsASideStayUntouched) {
  const int sizes[][2] = {{0, 0}, {0, 7}, {7, 0}, {1, 1}, {4, 9}, {9, 4}, {4, 4}};
  for (const auto& s : sizes) {
    SCOPED_TRACE(testing::Message() << s[0] << "x" << s[1]);
    GrayPixels source(s[0], s[1]);
    source.pixels.assign(source.pixels.size(), 255);
    GrayPixels target(s[0], s[1]);
    target.pixels.assign(target.pixels.size(), 9);
    SmoothGaussian(source.View(), target.pixels.data());
    EXPECT_EQ(std::vector<std::uint8_t>(target.pixels.size(), 9), target.pixels);
  }
}

}  // namespace
}  // namespace imgseek::test
