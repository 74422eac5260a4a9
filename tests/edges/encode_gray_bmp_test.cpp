// The grey BMP file layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "edges/encode_gray_bmp.h"
#include "imgseek.h"
#include "support/gray_pixels.h"

namespace imgseek::test {
namespace {

// Encodes small images and checks the resulting file byte by byte: header, grey palette, then rows
// stored bottom-up and padded to four bytes. Encode copies the returned block into a vector and
// releases it with FreeMemory, so the tests own no raw memory; on null it records a failure and
// returns an empty vector, which the size assertions then stop on.
std::vector<unsigned char> Encode(const test::GrayPixels& image) {
  std::int32_t length = -1;
  unsigned char* file = EncodeGrayBmp(image.View(), &length);
  EXPECT_NE(nullptr, file);
  if (file == nullptr) return {};
  std::vector<unsigned char> bytes(file, file + length);
  FreeMemory(file);
  return bytes;
}

// Little-endian. The top byte is widened to unsigned first, because 128 or more shifted by 24 does
// not fit a signed int.
std::uint32_t Read32(const std::vector<unsigned char>& b, int at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

TEST(EncodeGrayBmp, WorkedExample3x2) {
  test::GrayPixels image(3, 2);
  image.pixels = {0, 255, 0, 255, 255, 255};
  const std::vector<unsigned char> file = Encode(image);
  ASSERT_EQ(1086u, file.size());
  // The size 1086 is 0x43E, stored as 3E 04; the pixel offset 1078 (14 + 40 + 4 * 256) is 0x436,
  // stored as 36 04. The 8 at byte 34 is two rows of stride 4.
  const unsigned char head[38] = {0x42, 0x4D, 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 0x36, 0x04, 0,
                                  0,    0x28, 0,    0,    0, 3, 0, 0, 0, 2, 0,    0,    0,
                                  1,    0,    8,    0,    0, 0, 0, 0, 8, 0, 0,    0};
  EXPECT_EQ(0, std::memcmp(head, file.data(), 38));
  for (int i = 38; i < 54; ++i) EXPECT_EQ(0, file[i]) << i;
  for (int i = 0; i < 256; ++i) {
    const unsigned char entry[4] = {static_cast<unsigned char>(i), static_cast<unsigned char>(i),
                                    static_cast<unsigned char>(i), 0};
    EXPECT_EQ(0, std::memcmp(entry, file.data() + 54 + 4 * i, 4)) << i;
  }
  // Image row 1 comes first, then row 0, each with one zero of padding.
  const std::vector<unsigned char> rows = {0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0};
  EXPECT_EQ(rows, std::vector<unsigned char>(file.begin() + 1078, file.end()));
}

TEST(EncodeGrayBmp, StridesAndSizes) {
  struct Case {
    int w, h, stride;
  };
  // The stride is the width rounded up to a multiple of 4, so 5 gives 8. Images without pixels
  // still yield a full 1078-byte file.
  const Case cases[] = {{1, 1, 4}, {4, 3, 4}, {5, 2, 8}, {8, 1, 8},
                        {7, 3, 8}, {0, 5, 0}, {6, 0, 8}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    test::GrayPixels image(c.w, c.h);
    // Counting from 1 keeps every pixel non-zero and so distinct from padding; the largest, 21 for
    // 7x3, does not wrap.
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
      image.pixels[i] = static_cast<std::uint8_t>(i + 1);
    const std::vector<unsigned char> file = Encode(image);
    const std::uint32_t length = 1078 + c.stride * c.h;
    ASSERT_EQ(length, file.size());
    EXPECT_EQ(length, Read32(file, 2));
    EXPECT_EQ(1078u, Read32(file, 10));
    EXPECT_EQ(static_cast<std::uint32_t>(c.w), Read32(file, 18));
    EXPECT_EQ(static_cast<std::uint32_t>(c.h), Read32(file, 22));
    EXPECT_EQ(length - 1078, Read32(file, 34));
    for (int r = 0; r < c.h; ++r) {  // file row r is image row h-1-r, then zeros
      const unsigned char* row = file.data() + 1078 + r * c.stride;
      // For 5x2, file row 0 holds 6 to 10 and then three zeros.
      for (int x = 0; x < c.stride; ++x)
        EXPECT_EQ(x < c.w ? image.pixels[(c.h - 1 - r) * c.w + x] : 0, row[x]) << r << "," << x;
    }
  }
}

}  // namespace
}  // namespace imgseek::test
