/*
 * Checks the memory and failure rules of the exported calls: FreeMemory takes the blocks of
 * MatchTemplateBytes and GetCannyBmp as well as null, and a failed GetCannyBmp returns null with a
 * zero length.
 */
#include <gtest/gtest.h>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"

namespace imgseek::test {
namespace {

TEST(FreeMemory, IgnoresNullAndReleasesBlocksOfBothExports) {
  FreeMemory(nullptr);
  const Bytes image = EncodePng(TexturedGray(16, 12, 1), 16, 12, 1);
  // The image is searched for in itself, so both inputs decode and a text block must come back to
  // be freed.
  char* text = MatchTemplateBytes(image.data(), static_cast<int32_t>(image.size()), image.data(),
                                  static_cast<int32_t>(image.size()), 0.5);
  ASSERT_NE(nullptr, text);
  FreeMemory(text);
  int32_t length = -1;
  unsigned char* bmp =
      GetCannyBmp(image.data(), static_cast<int32_t>(image.size()), 10, 20, &length);
  FreeMemory(bmp);  // a block once the edge map exists, null before: both are accepted
}

TEST(GetCannyBmp, NullResultsLeaveZeroAtOutLength) {
  const Bytes image = EncodePng(TexturedGray(16, 12, 2), 16, 12, 1);
  const char sentence[] = "Not an image at all, just words.";
  struct Case {
    const char* what;
    const unsigned char* data;
    int32_t length;
  };
  const Case cases[] = {
      {"null data", nullptr, 10},
      {"length 0", image.data(), 0},
      {"negative length", image.data(), -3},
      {"undecodable bytes", reinterpret_cast<const unsigned char*>(sentence), sizeof sentence},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A value no failing call would leave by chance, so the zero must have been written.
    int32_t length = 12345;
    EXPECT_EQ(nullptr, GetCannyBmp(c.data, c.length, 50, 100, &length));
    EXPECT_EQ(0, length);
    // The length pointer is optional on failure: the same bad input without it must still just
    // return null.
    EXPECT_EQ(nullptr, GetCannyBmp(c.data, c.length, 50, 100, nullptr));
  }
}

}  // namespace
}  // namespace imgseek::test
