// The JPEG roads (src/decode/formats/jpeg_decode.cpp), grey and colour, against stb_image
// itself: over every sampling, restart intervals, progressive and multi-scan files, odd sizes,
// the colour transforms they leave to stb_image, and damaged copies (truncations, changed bytes,
// restart markers renumbered, removed or padded). Every file must give stb_image's bytes, or be
// left to it; the rows also say which roads must take the file.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include <cstring>
#include <memory>

#include "decode/decode_gray.h"
#include "fast_decode_difference.h"
#include "support/jpeg_scans.h"
#include "support/jpeg_variants.h"

namespace imgseek::test {
namespace {

using fuzz::CompareFastWithStb;

// Smooth shapes with noise: every block has coefficients, most of them small.
std::vector<std::uint8_t> Photo(int width, int height, int channels, std::uint32_t seed) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
  std::mt19937 random(seed);
  std::size_t i = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < channels; ++c) {
        const double v = 128 + 70 * std::sin(x * 0.05 * (c + 1) + y * 0.031) +
                         30 * std::cos((x - y) * 0.017 * (c + 2)) +
                         static_cast<int>(random() % 25) - 12;
        pixels[i++] = static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, v)));
      }
  return pixels;
}

struct Roads {
  bool gray = false, colour = false;
  bool operator==(const Roads& o) const { return gray == o.gray && colour == o.colour; }
};

// The same bytes at one, two and five threads; which roads took the file.
Roads ExpectSameAsStb(const Bytes& file, const std::string& what) {
  Roads roads;
  for (const int threads : {1, 2, 5}) {
    const auto check =
        CompareFastWithStb(file.data(), static_cast<std::int32_t>(file.size()), threads);
    EXPECT_EQ(check.difference, nullptr)
        << what << " at " << threads << " threads: " << check.difference;
    roads = {check.grayTaken, check.colourTaken};
  }
  return roads;
}

constexpr Roads kBoth{true, true};

JpegVariant Sampled(JpegColour colour, std::initializer_list<int> h, std::initializer_list<int> v) {
  JpegVariant variant;
  variant.colour = colour;
  int i = 0;
  for (int f : h) variant.h[i++] = f;
  i = 0;
  for (int f : v) variant.v[i++] = f;
  return variant;
}

JpegVariant With(JpegVariant variant, int restartMcus, bool progressive, bool optimised = false) {
  variant.restartMcus = restartMcus;
  variant.progressive = progressive;
  variant.optimised = optimised;
  return variant;
}

struct VariantRow {
  const char* what;
  JpegVariant variant;
  Roads taken;
};

const JpegVariant k420 = Sampled(JpegColour::YCbCr, {2, 1, 1}, {2, 1, 1});
const JpegVariant kGray = Sampled(JpegColour::Gray, {1}, {1});

const VariantRow kVariantRows[] = {
    {"grey", kGray, kBoth},
    {"grey sampled 2 x 2", Sampled(JpegColour::Gray, {2}, {2}), kBoth},
    {"grey progressive", With(kGray, 0, true), kBoth},
    {"grey restarts every 3 blocks", With(kGray, 3, false), kBoth},
    {"4:4:4", Sampled(JpegColour::YCbCr, {1, 1, 1}, {1, 1, 1}), kBoth},
    {"4:2:2", Sampled(JpegColour::YCbCr, {2, 1, 1}, {1, 1, 1}), kBoth},
    {"4:2:0", k420, kBoth},
    {"4:4:0", Sampled(JpegColour::YCbCr, {1, 1, 1}, {2, 1, 1}), kBoth},
    {"4:1:1", Sampled(JpegColour::YCbCr, {4, 1, 1}, {1, 1, 1}), kBoth},
    {"4 x 2 luma", Sampled(JpegColour::YCbCr, {4, 1, 1}, {2, 1, 1}), kBoth},
    {"chroma sampled apart", Sampled(JpegColour::YCbCr, {2, 1, 2}, {2, 2, 1}), kBoth},
    {"4:2:0 restarts every MCU", With(k420, 1, false), kBoth},
    {"4:2:0 restarts every 7 MCUs", With(k420, 7, false), kBoth},
    {"4:2:0 optimised tables", With(k420, 0, false, true), kBoth},
    {"4:2:0 progressive", With(k420, 0, true), kBoth},
    {"4:4:4 progressive", With(Sampled(JpegColour::YCbCr, {1, 1, 1}, {1, 1, 1}), 0, true), kBoth},
    {"4:2:0 progressive with restarts", With(k420, 5, true), kBoth},
    {"4:2:0 without JFIF",
     [] {
       JpegVariant v = k420;
       v.jfif = false;
       return v;
     }(),
     kBoth},
    // Grey is then computed from all components: stb_image's own road for grey.
    {"RGB (Adobe, no transform)", Sampled(JpegColour::Rgb, {1, 1, 1}, {1, 1, 1}), {false, true}},
    {"RGB sampled 2 x 2", Sampled(JpegColour::Rgb, {2, 1, 1}, {2, 1, 1}), {false, true}},
    {"CMYK", Sampled(JpegColour::Cmyk, {1, 1, 1, 1}, {1, 1, 1, 1}), {false, false}},
    {"YCCK", Sampled(JpegColour::Ycck, {2, 1, 1, 2}, {2, 1, 1, 2}), {false, false}},
    // Grey would be the luma plane upsampled: stb_image's own road for grey.
    {"luma sampled below chroma", Sampled(JpegColour::YCbCr, {1, 2, 1}, {1, 2, 1}), {false, true}},
};

struct Size {
  int width, height;
};
constexpr Size kSizes[] = {{1, 1}, {7, 5}, {16, 16}, {17, 9}, {33, 47}, {130, 67}};

TEST(JpegDecode, EveryLayoutDecodesAsStbImage) {
  for (const VariantRow& row : kVariantRows)
    for (const Size size : kSizes) {
      const int channels = JpegInputChannels(row.variant.colour);
      const Bytes file = EncodeJpegVariant(Photo(size.width, size.height, channels, 7), size.width,
                                           size.height, row.variant);
      const std::string what = std::string(row.what) + " " + std::to_string(size.width) + "x" +
                               std::to_string(size.height);
      EXPECT_TRUE(ExpectSameAsStb(file, what) == row.taken) << what;
    }
}

// Tall enough for several bands of coefficients, handed over between the threads.
TEST(JpegDecode, LargeImagesDecodeAsStbImage) {
  const int width = 1003, height = 1201;
  const auto rgb = Photo(width, height, 3, 11);
  for (const JpegVariant& variant : {k420, With(k420, 11, false), With(k420, 0, true),
                                     Sampled(JpegColour::YCbCr, {1, 1, 1}, {1, 1, 1})})
    EXPECT_TRUE(ExpectSameAsStb(EncodeJpegVariant(rgb, width, height, variant), "large") == kBoth);
  EXPECT_TRUE(ExpectSameAsStb(EncodeJpegVariant(Photo(width, height, 1, 12), width, height,
                                                With(kGray, 40, false)),
                              "large grey") == kBoth);
}

// Sequential files of several scans: a scan without luma is decoded for its errors alone; a
// later scan of a component replaces its blocks.
TEST(JpegDecode, MultiScanFilesDecodeAsStbImage) {
  const auto rgb = Photo(61, 43, 3, 5);
  const std::vector<std::vector<JpegScan>> scripts = {
      {{{0}}, {{1}}, {{2}}},
      {{{1, 2}}, {{0}}},
      {{{2}}, {{0, 1}}},
  };
  for (const auto& script : scripts)
    EXPECT_TRUE(ExpectSameAsStb(EncodeJpegScans(rgb, 61, 43, 3, script), "multi-scan") == kBoth);
}

// The original edge map's decode (which keeps a header of no pixels) takes the JPEG road too:
// stb_image's one-channel bytes, and its refusal of a JPEG without a height.
TEST(JpegDecode, EdgeMapDecodeGivesStbImageGrey) {
  const auto rgb = Photo(300, 500, 3, 21);
  for (const JpegVariant& variant : {k420, With(k420, 9, false), With(k420, 0, true)}) {
    const Bytes file = EncodeJpegVariant(rgb, 300, 500, variant);
    int w = 0, h = 0, n = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> reference(
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 1),
        stbi_image_free);
    ASSERT_NE(reference, nullptr);
    const Image grey = DecodeGrayKeepingEmpty(file.data(), static_cast<std::int32_t>(file.size()));
    ASSERT_EQ(grey.width(), w);
    ASSERT_EQ(grey.height(), h);
    EXPECT_EQ(std::memcmp(grey.data(), reference.get(), grey.size()), 0);
    // The frame header's height, two bytes after its marker's length and precision, set to 0.
    Bytes noHeight = file;
    for (std::size_t i = 0; i + 6 < noHeight.size(); ++i)
      if (noHeight[i] == 0xFF && (noHeight[i + 1] == 0xC0 || noHeight[i + 1] == 0xC2)) {
        noHeight[i + 5] = noHeight[i + 6] = 0;
        break;
      }
    EXPECT_FALSE(
        DecodeGrayKeepingEmpty(noHeight.data(), static_cast<std::int32_t>(noHeight.size())));
  }
}

// Offsets of the restart markers in a file.
std::vector<std::size_t> RestartMarkers(const Bytes& file) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i + 1 < file.size(); ++i)
    if (file[i] == 0xFF && file[i + 1] >= 0xD0 && file[i + 1] <= 0xD7) at.push_back(i);
  return at;
}

// stb_image ends a scan early at a restart interval that is not followed by its marker, pads a
// block that runs into a marker with zeros, skips fill bytes: every such file must still give
// its bytes.
// A small file, read in one pass, and a large one, whose intervals are decoded apart on the team.
class JpegRestarts : public ::testing::TestWithParam<Size> {};

TEST_P(JpegRestarts, MarkerChangesDecodeAsStbImage) {
  const Size size = GetParam();
  const Bytes file = EncodeJpegVariant(Photo(size.width, size.height, 3, 3), size.width,
                                       size.height, With(k420, 4, false));
  const auto markers = RestartMarkers(file);
  ASSERT_GT(markers.size(), 4u);
  for (std::size_t m : {markers.front(), markers[markers.size() / 2], markers.back()}) {
    Bytes renumbered = file;  // stb_image does not check the numbers
    renumbered[m + 1] = static_cast<unsigned char>(0xD0 + (renumbered[m + 1] + 3) % 8);
    EXPECT_TRUE(ExpectSameAsStb(renumbered, "renumbered restart") == kBoth);
    Bytes removed = file;
    removed.erase(removed.begin() + static_cast<std::ptrdiff_t>(m),
                  removed.begin() + static_cast<std::ptrdiff_t>(m) + 2);
    ExpectSameAsStb(removed, "restart marker removed");
    Bytes filled = file;
    filled.insert(filled.begin() + static_cast<std::ptrdiff_t>(m), 0xFF);
    ExpectSameAsStb(filled, "fill byte before a restart marker");
    Bytes ended = file;
    ended[m + 1] = 0xD9;
    ExpectSameAsStb(ended, "end of image for a restart marker");
    Bytes stuffed = file;
    stuffed.insert(stuffed.begin() + static_cast<std::ptrdiff_t>(m), {0x12, 0xFF, 0x00});
    ExpectSameAsStb(stuffed, "data after an interval's blocks");
  }
  // Before the end of image: fill bytes, zeros (which stb_image skips), a missing marker.
  const std::size_t eoi = file.size() - 2;
  Bytes filled = file;
  filled.insert(filled.begin() + static_cast<std::ptrdiff_t>(eoi), {0xFF, 0xFF});
  ExpectSameAsStb(filled, "fill bytes before the end of image");
  Bytes zeros = file;
  zeros.insert(zeros.begin() + static_cast<std::ptrdiff_t>(eoi), {0x00, 0x00, 0x00});
  ExpectSameAsStb(zeros, "zeros before the end of image");
  Bytes cut(file.begin(), file.end() - 2);
  ExpectSameAsStb(cut, "no end of image");
}

INSTANTIATE_TEST_SUITE_P(JpegDecode, JpegRestarts, ::testing::Values(Size{90, 70}, Size{700, 420}));

// Truncations and changed bytes of every road's files: stb_image's bytes, or its refusal.
TEST(JpegDecode, DamagedFilesDecodeAsStbImage) {
  const auto rgb = Photo(75, 50, 3, 9);
  const Bytes files[] = {EncodeJpegVariant(rgb, 75, 50, k420),
                         EncodeJpegVariant(rgb, 75, 50, With(k420, 2, false)),
                         EncodeJpegVariant(rgb, 75, 50, With(k420, 0, true)),
                         EncodeJpegVariant(Photo(75, 50, 1, 9), 75, 50, kGray),
                         // large enough for its restart intervals to be decoded on the team
                         EncodeJpegVariant(Photo(600, 300, 3, 9), 600, 300, With(k420, 6, false))};
  std::mt19937 random(2024);
  for (const Bytes& file : files) {
    for (int i = 1; i <= 40; ++i) {
      const Bytes cut(file.begin(),
                      file.begin() + static_cast<std::ptrdiff_t>(file.size() * i / 41));
      ExpectSameAsStb(cut, "truncated at " + std::to_string(cut.size()));
    }
    for (int i = 0; i < 60; ++i) {
      Bytes changed = file;
      const std::size_t at = random() % changed.size();
      changed[at] = static_cast<unsigned char>(random());
      ExpectSameAsStb(changed, "byte " + std::to_string(at) + " changed");
    }
  }
}

}  // namespace
}  // namespace imgseek::test
