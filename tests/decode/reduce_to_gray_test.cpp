// ReduceToGray against the plain row of every pixel, for each colour layout, packed, padded to
// an odd stride and bottom-up, in buffers that end (or start) at a page the process may not
// read, on one thread and on a team, at widths around the vector steps.
#include "decode/reduce_to_gray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decode/reduce_rows.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

struct LayoutCase {
  std::int32_t format;
  ColourLayout layout;
  GrayWeights weights;
};

TEST(ReduceToGray, EveryPixelIsThePlainSum) {
  const LayoutCase layouts[] = {{IMGSEEK_RGB24, ColourLayout::Rgb, {77, 150, 29}},
                                {IMGSEEK_BGR24, ColourLayout::Bgr, {29, 150, 77}},
                                {IMGSEEK_RGBA32, ColourLayout::Rgba, {77, 150, 29}},
                                {IMGSEEK_BGRA32, ColourLayout::Bgra, {29, 150, 77}}};
  struct Size {
    int width, height;
  };
  // 300 x 240 = 72,000 pixels: above the 65,536 that the reduction gives each thread of a team.
  const Size sizes[] = {{1, 3}, {15, 2}, {16, 5}, {17, 4}, {63, 3}, {65, 7}, {257, 3}, {300, 240}};
  for (const LayoutCase& c : layouts)
    for (const Size& size : sizes)
      for (const RowOrder order : {RowOrder::Packed, RowOrder::Padded, RowOrder::BottomUp})
        for (const bool atStart : {false, true})
          for (const int threads : {1, 4}) {
            const RgbPicture picture = TexturedRgb(size.width, size.height, 7);
            const GuardedBuffer guarded(Lay(picture, c.format, order), atStart);
            const imgseek_image& image = guarded.image();
            const int bpp = BytesPerPixel(c.format);
            const std::ptrdiff_t stride =
                image.stride == 0 ? static_cast<std::ptrdiff_t>(size.width) * bpp : image.stride;
            const auto* top = static_cast<const std::uint8_t*>(image.data);
            const Image gray =
                ReduceToGray(top, size.width, size.height, stride, c.layout, threads);
            std::vector<std::uint8_t> plain(static_cast<std::size_t>(size.width));
            for (int y = 0; y < size.height; ++y) {
              ReduceRowFrom(top + y * stride, bpp, 0, size.width, c.weights, plain.data());
              const std::uint8_t* row = gray.data() + static_cast<std::ptrdiff_t>(y) * size.width;
              ASSERT_EQ(std::vector<std::uint8_t>(row, row + size.width), plain)
                  << "format " << c.format << ", " << size.width << " x " << size.height
                  << ", order " << static_cast<int>(order)
                  << (atStart ? ", at the start" : ", at the end") << ", threads " << threads
                  << ", row " << y;
            }
          }
}

}  // namespace
}  // namespace imgseek::test
