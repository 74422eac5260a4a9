// Images whose header gives them no pixels (width or height 0, which BMP and PNM headers can
// say): refused at the header by every interface, never handed on as an empty image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

// The characters are copied without a terminating zero, so each PNM file built here ends at the
// newline that closes its header.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A 24-bit BMP header of width x height followed by `padding` zero bytes.
Bytes BmpHeader(std::int32_t width, std::int32_t height, std::size_t padding) {
  // The file header takes 14 bytes and the info header 40, hence 54. The vector starts zeroed, so
  // each field not written below, the compression among them, reads as 0.
  Bytes file(54 + padding, 0);
  // Writes the low `bytes` bytes of v, lowest first as BMP stores them, without a bounds check: at
  // + bytes must stay within the file. Height -100 arrives as 0xFFFFFF9C and is stored as 9C FF FF
  // FF.
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  return file;
}

// Owns its bytes. The entries live in the static list of Files(), so images made from them stay
// valid across the tests.
struct NoPixels {
  const char* what;
  Bytes file;
};

// Built on the first call and shared by the tests. The order matters: the first test pairs entry i
// with its own table by index, so a new file needs a row there too.
const std::vector<NoPixels>& Files() {
  static const std::vector<NoPixels> files = {
      {"PGM 0 x 100", Text("P5 0 100 255\n")},
      {"PGM 100 x 0", Text("P5 100 0 255\n")},
      {"PPM 0 x 4", Text("P6\n0 4\n255\n")},
      {"BMP 0 x 100", BmpHeader(0, 100, 0)},
      {"BMP 0 x 15,800,000", BmpHeader(0, 15800000, 94)},
      {"BMP 0 x -100 (top-down)", BmpHeader(0, -100, 0)},
  };
  return files;
}

// Borrows the pixels: the vector must outlive the image.
imgseek_image Gray8(const std::vector<std::uint8_t>& pixels, int width, int height) {
  return {pixels.data(), 0, IMGSEEK_GRAY8, width, height, 0};
}

bool SaysNoPixels(const char* reason) { return std::strstr(reason, "no pixels") != nullptr; }

// The original search answers null. The original edge map keeps the answer it has always given
// such a file: an empty map of the header's size, headers and palette only (1,078 bytes).
struct EmptyMap {
  const char* what;
  std::int32_t width, height;
};

TEST(NoPixels, TheOriginalFunctionsAnswerAsTheyAlwaysHave) {
  const auto gray = TexturedGray(16, 12, 7);
  const Bytes valid = EncodePng(gray, 16, 12, 1);
  // Same order as Files(). The last row expects 100 for a header that says -100: the map's height
  // comes out positive.
  const EmptyMap maps[] = {{"PGM 0 x 100", 0, 100},
                           {"PGM 100 x 0", 100, 0},
                           {"PPM 0 x 4", 0, 4},
                           {"BMP 0 x 100", 0, 100},
                           {"BMP 0 x 15,800,000", 0, 15800000},
                           {"BMP 0 x -100 (top-down)", 0, 100}};
  // Stops the test before maps[i] could be read past its end.
  ASSERT_EQ(std::size(maps), Files().size());
  for (std::size_t i = 0; i < Files().size(); ++i) {
    const NoPixels& f = Files()[i];
    SCOPED_TRACE(f.what);
    EXPECT_EQ(std::nullopt, Match(f.file, valid, 0.5)) << "as source";
    EXPECT_EQ(std::nullopt, Match(valid, f.file, 0.5)) << "as template";
    // Even -1, the bottom of the score range, brings no match.
    EXPECT_EQ(std::nullopt, Match(f.file, f.file, -1)) << "as both";
    const CannyResult edges = Canny(f.file, 20, 60);
    ASSERT_FALSE(edges.null);
    // The 54 bytes of headers and 256 palette entries of 4 bytes each: 54 + 1024 = 1078, with no
    // pixel row behind them.
    ASSERT_EQ(1078, edges.outLength);
    // Reads a little-endian field, the reverse of put in BmpHeader. The top byte is made unsigned
    // before its shift, as a value from 128 up would overflow an int. Width bytes C0 16 F1 00 give
    // 15,800,000.
    auto field = [&](std::size_t at) {
      return static_cast<std::int32_t>(edges.file[at] | edges.file[at + 1] << 8 |
                                       edges.file[at + 2] << 16 |
                                       static_cast<std::uint32_t>(edges.file[at + 3]) << 24);
    };
    EXPECT_EQ(maps[i].width, field(18));
    EXPECT_EQ(maps[i].height, field(22));
  }
}

TEST(NoPixels, TheSearchSaysTheFileIsUndecodableAndWhy) {
  const auto gray = TexturedGray(16, 12, 7);
  const Bytes valid = EncodePng(gray, 16, 12, 1);
  const imgseek_image good = Encoded(valid);
  for (const NoPixels& f : Files())
    for (const std::int32_t mode : {IMGSEEK_GRAY, IMGSEEK_COLOR}) {
      SCOPED_TRACE(testing::Message() << f.what << ", mode " << mode);
      imgseek_search_options o;
      imgseek_search_options_init(&o);
      o.mode = mode;
      const imgseek_image empty = Encoded(f.file);
      // Neither null nor 0 to begin with, so the checks below show that the refused call itself
      // reset both outputs.
      imgseek_match* matches = reinterpret_cast<imgseek_match*>(1);
      std::int32_t count = -1;
      imgseek_search_info info{};
      info.size = sizeof info;
      EXPECT_EQ(IMGSEEK_SOURCE_UNDECODABLE,
                imgseek_search(&empty, &good, &o, &matches, &count, &info));
      EXPECT_TRUE(SaysNoPixels(info.reason)) << info.reason;
      EXPECT_EQ(nullptr, matches);
      EXPECT_EQ(0, count);
      // The same file in the other role: the status now names the template, and info is filled
      // anew by this call.
      EXPECT_EQ(IMGSEEK_TEMPLATE_UNDECODABLE,
                imgseek_search(&good, &empty, &o, &matches, &count, &info));
      EXPECT_TRUE(SaysNoPixels(info.reason)) << info.reason;
      EXPECT_EQ(0, info.template_width);
    }
}

TEST(NoPixels, TheEdgeMapIsRefusedAsUndecodable) {
  for (const NoPixels& f : Files()) {
    SCOPED_TRACE(f.what);
    const imgseek_image empty = Encoded(f.file);
    std::uint8_t* pixels = nullptr;
    // Starting at -1 makes the expected zeros proof that the call wrote them.
    std::int32_t width = -1, height = -1;
    EXPECT_EQ(IMGSEEK_SOURCE_UNDECODABLE, imgseek_edges(&empty, nullptr, &pixels, &width, &height));
    EXPECT_EQ(nullptr, pixels);
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
  }
}

// A pixel buffer of width or height 0 is the caller's mistake, not a file: an invalid argument.
TEST(NoPixels, AnEmptyPixelBufferIsAnInvalidArgument) {
  // 64 bytes fill the 8 x 8 image exactly and the data pointer is never null, which leaves the
  // size as the one thing wrong.
  const std::vector<std::uint8_t> pixels(64, 100);
  // The first element spells out its type, and the other braces take theirs from it.
  for (const auto& size : {std::pair<int, int>{0, 8}, {8, 0}, {0, 0}}) {
    SCOPED_TRACE(testing::Message() << size.first << " x " << size.second);
    const imgseek_image empty = Gray8(pixels, size.first, size.second);
    const imgseek_image good = Gray8(pixels, 8, 8);
    std::uint8_t* edges = nullptr;
    std::int32_t width = 0, height = 0;
    EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&empty, nullptr, &edges, &width, &height));
    imgseek_match* matches = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT,
              imgseek_search(&empty, &good, nullptr, &matches, &count, nullptr));
    EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT,
              imgseek_search(&good, &empty, nullptr, &matches, &count, nullptr));
  }
}

}  // namespace
}  // namespace imgseek::test
