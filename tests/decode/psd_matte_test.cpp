// PSD files with alpha: the matte comes out as x86 builds of stb_image 2.27 take it out, on every
// processor. The expected bytes are what x86's conversion of stb_image's float makes of them:
// negative floats truncated to 32 bits, the low byte kept.
#include "decode/psd_matte_gray.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdint>
#include <vector>

#include "decode/decode_gray.h"
#include "decode/native_channel_gray.h"
#include "support/other_formats.h"

namespace imgseek {
namespace {

// Both tests draw on these rows: one checks `want` directly, the other uses only `colour` and
// `alpha` as pixel material, so both inputs must fit in a byte.
struct MatteCase {
  unsigned colour, alpha;
  std::uint8_t want;
  const char* what;
};

// The low byte is the truncated value modulo 256. For colour 50 at alpha 2 the scale is 255 / 2 =
// 127.5, giving 50 * 127.5 - 255 * 126.5 = -25,882.5 before float rounding; truncated to -25,882,
// plus 102 * 256, that is 230.
const MatteCase kMatteCases[] = {
    {0, 1, 255, "-64,769.996 truncates to -64,769, whose low byte is 255"},
    {0, 128, 3, "-253.008 truncates to -253: 3"},
    {10, 128, 23, "-233.086: 23"},
    {0, 254, 255, "-1.004 truncates to -1: 255"},
    {50, 2, 230, "-25,882.498: 230"},
    {127, 128, 0, "exactly 0"},
    {100, 254, 99, "99.390 truncates to 99"},
    {200, 64, 35, "35.859 truncates to 35"},
    {255, 1, 255, "white stays white"},
    {255, 128, 255, "white stays white at half alpha"},
    {77, 0, 77, "no alpha: the colour as it is"},
    {77, 255, 77, "full alpha: the colour as it is"},
};

TEST(PsdMatte, OneByteAsX86TakesItOut) {
  for (const MatteCase& c : kMatteCases)
    EXPECT_EQ(c.want, TakeOutPsdMatte(c.colour, c.alpha))
        << c.what << " (" << c.colour << ", " << c.alpha << ")";
}

TEST(PsdMatte, FilesWithAlphaDecodeToTheGreyOfTheMattedColours) {
  constexpr int kW = 7, kH = 5;
  // Alpha is the fourth channel in both layouts; the fifth is extra data that must not change the
  // grey.
  for (int channels : {4, 5}) {
    for (bool rle : {false, true}) {
      std::vector<std::uint8_t> pixels(static_cast<std::size_t>(kW) * kH * channels);
      std::vector<std::uint8_t> want(static_cast<std::size_t>(kW) * kH);
      for (int i = 0; i < kW * kH; ++i) {
        const auto n = static_cast<int>(sizeof kMatteCases / sizeof kMatteCases[0]);
        // Red and alpha come from the same row, while green and blue are shifted by 3 and 7 rows,
        // so they meet alphas the table does not pair them with. Pixel 0 is red 0, green 0, blue
        // 200 at alpha 1. The 35 pixels go through the 12 rows nearly three times.
        const unsigned r = kMatteCases[i % n].colour, g = kMatteCases[(i + 3) % n].colour;
        const unsigned b = kMatteCases[(i + 7) % n].colour, a = kMatteCases[i % n].alpha;
        std::uint8_t* p = pixels.data() + static_cast<std::size_t>(i) * channels;
        p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g);
        p[2] = static_cast<std::uint8_t>(b), p[3] = static_cast<std::uint8_t>(a);
        if (channels == 5) p[4] = static_cast<std::uint8_t>(13 * i);  // read by no one
        // The matte leaves each channel before the weighting, since truncation and wrapping to a
        // byte happen per channel and cannot be applied to the finished grey.
        want[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
            LumaOf(TakeOutPsdMatte(r, a), TakeOutPsdMatte(g, a), TakeOutPsdMatte(b, a)));
      }
      const test::Bytes file = test::EncodePsd(pixels, kW, kH, channels, rle);
      SCOPED_TRACE(testing::Message() << channels << " channels, " << (rle ? "PackBits" : "raw"));
      ASSERT_TRUE(PsdHasAlphaMatte(file.data(), static_cast<std::int32_t>(file.size())));
      Image grey = DecodeGray(file.data(), static_cast<std::int32_t>(file.size()));
      ASSERT_TRUE(grey);
      ASSERT_EQ(kW, grey.width());
      ASSERT_EQ(kH, grey.height());
      EXPECT_EQ(want, std::vector<std::uint8_t>(grey.data(), grey.data() + grey.size()));
#if defined(__x86_64__) || defined(__i386__)
      // Where the earlier answers came from: stb_image's own one-channel path, on x86.
      int w = 0, h = 0, n = 0;
      // The last argument asks for one channel, so the buffer holds w * h bytes whatever channel
      // count `n` reports.
      stbi_uc* own =
          stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 1);
      ASSERT_NE(nullptr, own);
      // EXPECT rather than ASSERT lets a mismatch still reach the free below.
      EXPECT_EQ(want, std::vector<std::uint8_t>(own, own + static_cast<std::size_t>(w) * h));
      stbi_image_free(own);
#endif
    }
  }
}

TEST(PsdMatte, ThreeChannelFilesHaveNoMatte) {
  // Twelve bytes make 2 x 2 pixels of three channels.
  const test::Bytes file = test::EncodePsd(std::vector<std::uint8_t>(3 * 4, 9), 2, 2, 3, true);
  EXPECT_FALSE(PsdHasAlphaMatte(file.data(), static_cast<std::int32_t>(file.size())));
}

}  // namespace
}  // namespace imgseek
