// The guards in front of stb_image change no valid picture: every format decodes exactly as the
// bare one-channel call decodes it, and where that call faults (16-bit colour PNM) the result
// is stb_image's own reduction of the same samples.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>

#include "decode/decode_gray.h"
#include "support/decoded_gray.h"
#include "support/image_files.h"
#include "support/other_formats.h"

namespace imgseek::test {
namespace {

constexpr int kW = 13, kH = 9;  // odd width: padded BMP rows, partial PackBits packets

std::vector<std::uint8_t> Rgb() {
  const auto g = TexturedGray(kW, kH, 21);
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < kW * kH; ++i)
    rgb.insert(rgb.end(),
               {g[i], static_cast<std::uint8_t>(255 - g[i]), static_cast<std::uint8_t>(i * 11)});
  return rgb;
}

std::vector<std::uint8_t> Rgba() {
  const auto rgb = Rgb();
  std::vector<std::uint8_t> rgba;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], static_cast<std::uint8_t>(255 - i)});
  return rgba;
}

struct Named {
  const char* what;
  Bytes file;
};

// Radiance lets each row be run-length or flat; stb_image reads a flat row after a run-length
// one by starting over flat (its own quirk), which must stay as it was.
Bytes HdrFlatAfterFirstRow(std::vector<std::uint8_t> rgbe) {
  rgbe[kW * 4] = 200;  // the flat row's first byte must not read as a run-length marker
  const std::vector<std::uint8_t> firstRow(rgbe.begin(), rgbe.begin() + kW * 4);
  Bytes file = EncodeHdr(firstRow, kW, 1);
  const std::string oneRow = "-Y 1 +X", allRows = "-Y " + std::to_string(kH) + " +X";
  file.erase(file.begin() + 35, file.begin() + 35 + static_cast<std::ptrdiff_t>(oneRow.size()));
  file.insert(file.begin() + 35, allRows.begin(), allRows.end());
  file.insert(file.end(), rgbe.begin() + kW * 4, rgbe.end());
  return file;
}

std::vector<Named> ValidFiles() {
  const auto gray = TexturedGray(kW, kH, 4);
  const auto rgb = Rgb();
  const auto rgba = Rgba();
  std::vector<std::uint16_t> gray16;
  for (int i = 0; i < kW * kH; ++i)
    gray16.push_back(static_cast<std::uint16_t>(gray[i] * 256 + (i * 41 & 255)));
  std::vector<std::uint8_t> rgbe, flatRgbe;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgbe.insert(rgbe.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 129});
  flatRgbe.assign(rgbe.begin(), rgbe.begin() + 5 * 3 * 4);
  return {
      {"grey PNG", EncodePng(gray, kW, kH, 1)},
      {"RGBA PNG", EncodePng(rgba, kW, kH, 4)},
      {"16-bit PNG", EncodePng16Gray(gray16, kW, kH)},
      {"24-bit BMP", EncodeBmp24(rgb, kW, kH, false)},
      {"32-bit BMP", EncodeBmp(rgba, kW, kH, 4)},
      {"8-bit BMP", EncodeBmp8Gray(gray, kW, kH)},
      {"GIF", EncodeGifGray({gray}, kW, kH)},
      {"animated GIF", EncodeGifGray({gray, TexturedGray(kW, kH, 5)}, kW, kH)},
      {"raw PSD", EncodePsd(rgb, kW, kH, 3, false)},
      {"PackBits PSD", EncodePsd(rgba, kW, kH, 4, true)},
      {"raw PIC", EncodePic(rgb, kW, kH, 3, false)},
      {"run-length PIC with alpha", EncodePic(rgba, kW, kH, 4, true)},
      {"grey JPEG", EncodeJpeg(gray, kW, kH, 1, 90)},
      {"colour JPEG", EncodeJpeg(rgb, kW, kH, 3, 60)},
      {"PGM", EncodePgm(gray, kW, kH)},
      {"PPM", EncodePpm(rgb, kW, kH)},
      {"16-bit PGM", EncodePnm16(gray16, kW, kH, 1)},
      {"flat HDR", EncodeHdr(flatRgbe, 5, 3)},
      {"run-length HDR", EncodeHdr(rgbe, kW, kH)},
      {"run-length HDR whose later rows are flat", HdrFlatAfterFirstRow(rgbe)},
      {"run-length TGA", EncodeTga(rgb, kW, kH, 3)},
      {"raw grey TGA", EncodeTgaRaw(gray, kW, kH, 1)},
      {"raw RGBA TGA", EncodeTgaRaw(rgba, kW, kH, 4)},
  };
}

TEST(EveryFormat, DecodesExactlyAsTheBareCall) {
  for (const Named& v : ValidFiles()) {
    SCOPED_TRACE(v.what);
#if !defined(__x86_64__) && !defined(__i386__)
    // A PSD with alpha: off x86 the bare call converts the matte's negative floats to other bytes
    // (decode/psd_matte_gray.h); psd_matte_test.cpp holds such files to the x86 bytes.
    if (std::string(v.what) == "PackBits PSD") continue;
#endif
    const auto bare = BareDecodedGray(v.file);
    ASSERT_FALSE(bare.empty());
    int w = 0, h = 0;
    EXPECT_EQ(bare, DecodedGray(v.file, w, h));
  }
}

TEST(EveryFormat, PicColourIsStbLuminance) {
  const auto rgba = Rgba();
  std::vector<std::uint8_t> luma;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    luma.push_back(Luma(rgba[i], rgba[i + 1], rgba[i + 2]));
  int w = 0, h = 0;
  EXPECT_EQ(luma, DecodedGray(EncodePic(rgba, kW, kH, 4, true), w, h));
  EXPECT_EQ(kW, w);
  EXPECT_EQ(kH, h);
}

// stb_image 2.27 keeps a PNM sample's two bytes in memory order, so on x86 the byte it keeps
// is the file's second; a 16-bit colour PPM is reduced by the 16-bit luminance of those values.
TEST(EveryFormat, SixteenBitPpmIsReducedLikeEvery16BitImage) {
  const auto rgb = Rgb();
  std::vector<std::uint16_t> rgb16;
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb16.push_back(static_cast<std::uint16_t>(rgb[i] * 256 + (i * 7 & 255)));
  std::vector<std::uint8_t> expected;
  for (std::size_t i = 0; i < rgb16.size(); i += 3) {
    const auto swapped = [&](std::size_t k) {
      return static_cast<unsigned>(rgb16[k] >> 8 | (rgb16[k] & 255) << 8);
    };
    expected.push_back(static_cast<std::uint8_t>(
        ((77 * swapped(i) + 150 * swapped(i + 1) + 29 * swapped(i + 2)) >> 8) >> 8));
  }
  int w = 0, h = 0;
  EXPECT_EQ(expected, DecodedGray(EncodePnm16(rgb16, kW, kH, 3), w, h));
  EXPECT_EQ(kW, w);
  EXPECT_EQ(kH, h);
}

Bytes Patched(Bytes file, std::size_t at, std::initializer_list<unsigned> bytes) {
  for (unsigned b : bytes) file.at(at++) = static_cast<unsigned char>(b);
  return file;
}

Bytes Cut(Bytes file, std::size_t drop) {
  file.resize(file.size() - drop);
  return file;
}

// A DHT segment declaring 16 x 17 = 272 codes of length 1..16, right after the start of image.
Bytes WithOversizedHuffmanTable(const Bytes& jpeg) {
  Bytes dht = {0xFF, 0xC4, 0x01, 0x21, 0x00};
  for (int i = 0; i < 16; ++i) dht.push_back(17);
  dht.resize(dht.size() + 272, 0);
  Bytes file(jpeg.begin(), jpeg.begin() + 2);
  file.insert(file.end(), dht.begin(), dht.end());
  file.insert(file.end(), jpeg.begin() + 2, jpeg.end());
  return file;
}

TEST(EveryFormat, FilesThatCannotHoldTheirPixelsDecodeToNothing) {
  const auto gray = TexturedGray(kW, kH, 4);
  const auto rgb = Rgb();
  std::vector<std::uint8_t> rgbe;
  for (std::size_t i = 0; i < rgb.size(); i += 3)
    rgbe.insert(rgbe.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 129});
  const Bytes bmp = EncodeBmp24(rgb, kW, kH, false);
  const Bytes psd = EncodePsd(rgb, kW, kH, 3, false);
  const Bytes tga = EncodeTgaRaw(rgb, kW, kH, 3);
  const Named cases[] = {
      {"BMP claiming 4 times its rows", Patched(bmp, 22, {kH * 4})},
      {"PGM short of 10 pixels", Cut(EncodePgm(gray, kW, kH), 10)},
      {"raw PSD short of a byte", Cut(psd, 1)},
      {"PSD whose resource section runs past the end", Patched(psd, 30, {0, 0, 0x10, 0})},
      {"PackBits PSD claiming 64 times its rows",
       Patched(EncodePsd(rgb, kW, kH, 3, true), 14, {0, 0, 2, 64})},
      {"raw TGA short of a byte", Cut(tga, 1)},
      {"run-length TGA claiming 255 times its rows",
       Patched(EncodeTga(rgb, kW, kH, 3), 14, {255 * kH % 256, 255 * kH / 256})},
      {"JPEG with 272 Huffman codes in a table",
       WithOversizedHuffmanTable(EncodeJpeg(gray, kW, kH, 1, 90))},
      {"run-length HDR cut inside its runs", Cut(EncodeHdr(rgbe, kW, kH), 7)},
      {"flat HDR short of a pixel",
       Cut(EncodeHdr(std::vector<std::uint8_t>(rgbe.begin(), rgbe.begin() + 60), 5, 3), 4)},
      {"GIF claiming 65535 x 65535, above the ceiling",
       Patched(EncodeGifGray({gray}, kW, kH), 6, {255, 255, 255, 255})},
      {"PIC cut inside its pixels", Cut(EncodePic(rgb, kW, kH, 3, false), 5)},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    EXPECT_TRUE(DecodedGray(c.file, w, h).empty());
  }
}

}  // namespace
}  // namespace imgseek::test
