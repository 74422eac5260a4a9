// What DecodeGray hands the subsystems: one grey byte a pixel, top row first, whatever the
// file's format, colour model, bit depth or row order.
#include "decode/decode_gray.h"

#include <gtest/gtest.h>

#include <string>

#include "support/decoded_gray.h"
#include "support/image_files.h"

namespace imgseek::test {
namespace {

constexpr int kW = 7, kH = 5;  // odd width: BMP rows carry padding

std::vector<std::uint8_t> Rgb() {
  std::vector<std::uint8_t> rgb(kW * kH * 3);
  // The sum wraps at 256, but 37 is odd, so the 7 x 5 x 3 = 105 samples all differ and a mix-up of
  // channels or rows shows in the grey result.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return rgb;
}

// The expected greys of the colour cases: one Luma value per RGB triple, in the same top-first row
// order as the input.
std::vector<std::uint8_t> LumaOf(const std::vector<std::uint8_t>& rgb) {
  std::vector<std::uint8_t> gray;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    gray.push_back(Luma(rgb[i], rgb[i + 1], rgb[i + 2]));
  return gray;
}

TEST(DecodeGray, EveryInputArrivesAsOneGreyChannel) {
  const auto rgb = Rgb();
  const auto luma = LumaOf(rgb);
  std::vector<std::uint8_t> rgba, grayAlpha;
  std::vector<std::uint16_t> gray16;
  const auto gray = TexturedGray(kW, kH, 3);
  for (int i = 0; i < kW * kH; ++i) {
    rgba.insert(rgba.end(),
                {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], static_cast<std::uint8_t>(i)});
    // Alpha differs from pixel to pixel, so a decoder that blended it in, instead of dropping it,
    // would miss the expected greys.
    grayAlpha.insert(grayAlpha.end(), {gray[i], static_cast<std::uint8_t>(255 - i)});
    // The grey goes in the upper byte and an unrelated value in the lower: pixel 1 is gray[1] *
    // 256 + 29 and must come back as gray[1].
    gray16.push_back(static_cast<std::uint16_t>(gray[i] << 8 | (i * 29 & 0xFF)));
  }
  struct Case {
    const char* what;
    Bytes file;
    std::vector<std::uint8_t> expected;
  };
  const Case cases[] = {
      {"grey PNG", EncodePng(gray, kW, kH, 1), gray},
      {"colour PNG", EncodePng(rgb, kW, kH, 3), luma},
      {"RGBA PNG drops alpha", EncodePng(rgba, kW, kH, 4), luma},
      {"grey + alpha PNG", EncodePng(grayAlpha, kW, kH, 2), gray},
      {"16-bit PNG keeps the upper byte", EncodePng16Gray(gray16, kW, kH), gray},
      {"bottom-up BMP", EncodeBmp24(rgb, kW, kH, false), luma},
      {"top-down BMP", EncodeBmp24(rgb, kW, kH, true), luma},
      {"TGA", EncodeTga(rgb, kW, kH, 3), luma},
      {"PGM", EncodePgm(gray, kW, kH), gray},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    EXPECT_EQ(c.expected, DecodedGray(c.file, w, h));
    EXPECT_EQ(kW, w);
    EXPECT_EQ(kH, h);
  }
}

TEST(DecodeGray, BytesOfNoKnownFormatFail) {
  const std::string sentence = "A short English sentence is not an image.";
  const Bytes bytes(sentence.begin(), sentence.end());
  int w = 0, h = 0;
  EXPECT_TRUE(DecodedGray(bytes, w, h).empty());
  // A PNG's signature and IHDR chunk take 8 + 25 = 33 bytes, so 40 bytes leave a readable size but
  // no pixel data.
  const Bytes png = EncodePng(TexturedGray(kW, kH, 4), kW, kH, 1);
  EXPECT_TRUE(DecodedGray(Bytes(png.begin(), png.begin() + 40), w, h).empty()) << "truncated PNG";
}

}  // namespace
}  // namespace imgseek::test
