// imgseek_edges against GetCannyBmp: with the zero border the pixels of its file for encoded and
// pixel inputs alike; the replicated border draws no frame; every bad argument gives its status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

// The -1 values show that a call has not written its answer yet.
struct EdgeAnswer {
  std::int32_t status = -1;
  std::int32_t width = -1, height = -1;
  std::vector<std::uint8_t> pixels;
};

// Runs one call and takes over its result: the pixels are copied into the answer and the library's
// block is freed here. On failure it also checks that all three outputs were cleared, so every
// test that goes through it checks that too.
EdgeAnswer Edges(const imgseek_image& image, const imgseek_edge_options* options) {
  EdgeAnswer answer;
  // A non-null start value, never dereferenced, so that a failing call must write null itself to
  // pass the check below.
  std::uint8_t* pixels = reinterpret_cast<std::uint8_t*>(1);
  answer.status = imgseek_edges(&image, options, &pixels, &answer.width, &answer.height);
  if (answer.status == IMGSEEK_OK) {
    // The map is packed, one byte per pixel with no row padding; the cast makes the product a
    // size_t before it can overflow an int.
    answer.pixels.assign(pixels, pixels + static_cast<std::size_t>(answer.width) * answer.height);
  } else {
    EXPECT_EQ(nullptr, pixels);
    EXPECT_EQ(0, answer.width);
    EXPECT_EQ(0, answer.height);
  }
  FreeMemory(pixels);
  return answer;
}

// The rows of GetCannyBmp's file, top row first, without their padding.
std::vector<std::uint8_t> CannyPixels(const Bytes& file, double t1, double t2, int width,
                                      int height) {
  const CannyResult result = Canny(file, t1, t2);
  EXPECT_FALSE(result.null);
  std::vector<std::uint8_t> pixels;
  if (result.null) return pixels;
  // Rows in the file are padded to a multiple of four bytes: width 97 gives 100, 3 gives 4, and
  // 260 stays 260.
  const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
  for (int y = 0; y < height; ++y) {
    // The pixel rows start at byte 1078, bottom row first. With height 61, y = 0 reads stored row
    // 60 and y = 60 reads stored row 0.
    const unsigned char* row = result.file.data() + 1078 + (height - 1 - y) * stride;
    pixels.insert(pixels.end(), row, row + width);
  }
  return pixels;
}

// The init call has to come first: it fills the fields not set here, such as size, threads and
// max_pixels, which the tests below change one at a time.
imgseek_edge_options Options(double low, double high, std::int32_t border) {
  imgseek_edge_options o;
  imgseek_edge_options_init(&o);
  o.low = low, o.high = high, o.border = border;
  return o;
}

// GetCannyBmp's answer for the PNG is the reference. The same picture is then given to
// imgseek_edges as that file and as 15 pixel layouts, five formats in three row orders, and each
// must give the same bytes.
TEST(Edges, ZeroBorderGivesTheOriginalMapForFilesAndEveryPixelLayout) {
  // Widths 97 and 3 leave padding in the reference file's rows and 260 does not; the 3 x 9 picture
  // is almost all border.
  const RgbPicture pictures[] = {TexturedRgb(97, 61, 5), TexturedRgb(3, 9, 2),
                                 TexturedRgb(260, 140, 8)};
  // Includes a pair in falling order and a pair of zeros: whatever GetCannyBmp makes of them,
  // imgseek_edges must match it.
  const double thresholds[][2] = {{50, 150}, {150, 50}, {10, 30}, {0, 0}, {400, 900}};
  for (const RgbPicture& picture : pictures) {
    const Bytes file = EncodePng(picture.rgb, picture.width, picture.height, 3);
    for (const auto& t : thresholds) {
      const auto expected = CannyPixels(file, t[0], t[1], picture.width, picture.height);
      const imgseek_edge_options o = Options(t[0], t[1], IMGSEEK_BORDER_ZERO);
      SCOPED_TRACE(testing::Message()
                   << picture.width << "x" << picture.height << ", " << t[0] << "," << t[1]);
      const EdgeAnswer fromFile = Edges(Encoded(file), &o);
      // Stops here on failure, since the size and pixel checks would only repeat the same error.
      ASSERT_EQ(IMGSEEK_OK, fromFile.status);
      EXPECT_EQ(picture.width, fromFile.width);
      EXPECT_EQ(picture.height, fromFile.height);
      EXPECT_EQ(expected, fromFile.pixels);
      for (std::int32_t format :
           {IMGSEEK_GRAY8, IMGSEEK_RGB24, IMGSEEK_BGR24, IMGSEEK_RGBA32, IMGSEEK_BGRA32})
        for (RowOrder order : {RowOrder::Packed, RowOrder::Padded, RowOrder::BottomUp}) {
          const GuardedBuffer buffer(Lay(picture, format, order), format % 2 == 0);
          EXPECT_EQ(expected, Edges(buffer.image(), &o).pixels)
              << "format " << format << ", order " << static_cast<int>(order);
        }
    }
  }
  // Null options are the defaults: 50 and 150 with the zero border.
  const Bytes file = EncodePng(pictures[0].rgb, pictures[0].width, pictures[0].height, 3);
  EXPECT_EQ(CannyPixels(file, 50, 150, pictures[0].width, pictures[0].height),
            Edges(Encoded(file), nullptr).pixels);
}

TEST(Edges, ReplicatedBorderDrawsNoFrameAroundAFlatImage) {
  for (std::uint8_t level : {0, 128, 255}) {
    // All three channels hold the same value, 40 * 30 * 3 = 3600 bytes in all.
    RgbPicture flat{40, 30, std::vector<std::uint8_t>(40 * 30 * 3, level)};
    const PixelBuffer buffer = Lay(flat, IMGSEEK_GRAY8, RowOrder::Packed);
    const imgseek_edge_options replicate = Options(50, 150, IMGSEEK_BORDER_REPLICATE);
    const EdgeAnswer answer = Edges(buffer.image, &replicate);
    ASSERT_EQ(IMGSEEK_OK, answer.status);
    EXPECT_EQ(std::vector<std::uint8_t>(40 * 30, 0), answer.pixels) << "level " << int(level);
    // Only a bright picture is compared with the zero border: at level 255 the step from 0 outside
    // to 255 inside is an edge, while at level 0 there is no step at all. This shows that the
    // empty map above is due to the border choice.
    if (level == 255) {
      const imgseek_edge_options zero = Options(50, 150, IMGSEEK_BORDER_ZERO);
      EXPECT_NE(answer.pixels, Edges(buffer.image, &zero).pixels)
          << "the zero border frames a bright image";
    }
  }
  // A real edge is kept; only the frame goes.
  const RgbPicture picture = TexturedRgb(50, 40, 6);
  const PixelBuffer buffer = Lay(picture, IMGSEEK_RGB24, RowOrder::Packed);
  const imgseek_edge_options replicate = Options(20, 60, IMGSEEK_BORDER_REPLICATE);
  const EdgeAnswer answer = Edges(buffer.image, &replicate);
  ASSERT_EQ(IMGSEEK_OK, answer.status);
  int edges = 0;
  // Edge pixels have the value 255. The count guards the check after it, which an empty map would
  // pass as well.
  for (std::uint8_t p : answer.pixels) edges += p == 255;
  EXPECT_GT(edges, 50);
  // The map is packed, so indexes 0 to 49 are the top row of the 50-pixel-wide picture.
  for (int x = 0; x < 50; ++x)
    EXPECT_EQ(0, answer.pixels[x]) << "the outermost ring is never an edge";
}

TEST(Edges, TheThreadsOfOneCallChangeNothing) {
  const RgbPicture picture = TexturedRgb(700, 500, 12);
  const PixelBuffer buffer = Lay(picture, IMGSEEK_BGRA32, RowOrder::Packed);
  for (std::int32_t border : {IMGSEEK_BORDER_ZERO, IMGSEEK_BORDER_REPLICATE}) {
    imgseek_edge_options o = Options(30, 90, border);
    // The reference keeps the thread count that the init call set; after it only threads changes,
    // so a difference can come from nothing else.
    const EdgeAnswer reference = Edges(buffer.image, &o);
    for (int threads : {1, 2, 5, 16}) {
      o.threads = threads;
      EXPECT_EQ(reference.pixels, Edges(buffer.image, &o).pixels)
          << threads << " threads, border " << border;
    }
  }
}

// Each case starts from a valid image and valid options and spoils one thing, so the status can be
// traced to it. The Edges helper checks that the outputs are cleared.
TEST(Edges, EveryBadArgumentGivesItsStatusAndNothingElse) {
  const RgbPicture picture = TexturedRgb(30, 20, 1);
  const PixelBuffer buffer = Lay(picture, IMGSEEK_GRAY8, RowOrder::Packed);
  const Bytes png = EncodePng(picture.rgb, 30, 20, 3);
  // Fifty bytes cover the PNG signature (8) and the header chunk (25) and end 17 bytes later, so
  // the picture's size can still be read but its data is cut off.
  const Bytes corrupt(png.begin(), png.begin() + 50);
  struct Case {
    const char* what;
    std::int32_t status;
    imgseek_image image;
    // Null leaves the options valid, for cases where the image itself is bad.
    void (*change)(imgseek_edge_options&);
  };
  imgseek_image noData = buffer.image;
  noData.data = nullptr;
  imgseek_image badFormat = buffer.image;
  badFormat.format = 9;
  imgseek_image badStride = buffer.image;
  // One byte less than a row: 30 pixels of GRAY8 need 30 bytes.
  badStride.stride = 29;
  // The picture has 30 * 20 = 600 pixels, so a budget of 599 is one too few, for raw pixels and
  // for the file alike.
  const Case cases[] = {
      {"null data", IMGSEEK_INVALID_ARGUMENT, noData, nullptr},
      {"unknown format", IMGSEEK_INVALID_ARGUMENT, badFormat, nullptr},
      {"stride below the row", IMGSEEK_INVALID_ARGUMENT, badStride, nullptr},
      {"low NaN", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.low = std::nan(""); }},
      {"high NaN", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.high = std::nan(""); }},
      {"unknown border", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.border = 2; }},
      {"negative threads", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.threads = -1; }},
      {"negative budget", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.max_pixels = -1; }},
      {"options size 0", IMGSEEK_INVALID_ARGUMENT, buffer.image,
       [](imgseek_edge_options& o) { o.size = 0; }},
      {"above the budget", IMGSEEK_SOURCE_TOO_LARGE, buffer.image,
       [](imgseek_edge_options& o) { o.max_pixels = 599; }},
      {"file above the budget", IMGSEEK_SOURCE_TOO_LARGE, Encoded(png),
       [](imgseek_edge_options& o) { o.max_pixels = 599; }},
      {"corrupt file", IMGSEEK_SOURCE_UNDECODABLE, Encoded(corrupt), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, so one case's change cannot reach the next.
    imgseek_edge_options o = Options(50, 150, IMGSEEK_BORDER_ZERO);
    if (c.change != nullptr) c.change(o);
    EXPECT_EQ(c.status, Edges(c.image, &o).status);
  }
  imgseek_edge_options budget = Options(50, 150, IMGSEEK_BORDER_ZERO);
  // The other side of the limit tested with 599 above.
  budget.max_pixels = 600;
  EXPECT_EQ(IMGSEEK_OK, Edges(buffer.image, &budget).status) << "exactly the budget is admitted";
  // Called directly from here on, because the Edges helper cannot pass a null image or leave out
  // an output pointer.
  std::uint8_t* pixels = nullptr;
  // Start at 5 so that the zero expected in w must have been written by the call.
  std::int32_t w = 5, h = 5;
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(nullptr, nullptr, &pixels, &w, &h));
  EXPECT_EQ(0, w);
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&buffer.image, nullptr, nullptr, &w, &h));
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&buffer.image, nullptr, &pixels, nullptr, &h));
  EXPECT_EQ(IMGSEEK_INVALID_ARGUMENT, imgseek_edges(&buffer.image, nullptr, &pixels, &w, nullptr));
}

}  // namespace
}  // namespace imgseek::test
