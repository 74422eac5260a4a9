// Adam7-interlaced 16-bit colour PNGs decode up to the pixel ceiling of either build. Their
// inflated data outgrows stb_image 2.27's first guess of its size (a filter byte per row of
// the image, where each of the 7 passes has its own rows), and the decoder's inflate buffer
// then doubles: to about 16 bytes a pixel, which the per-block limit must admit.
#include <gtest/gtest.h>

#include <cstdint>

#include "decode/decode_gray.h"
#include "decode/decode_limits.h"
#include "decode/decoder_allocator.h"
#include "support/png_parts.h"

namespace imgseek::test {
namespace {

// The 32-bit build's block limit, emulated in this build through the allocation filter.
bool AdmittedOn32Bit(std::size_t size) {
  return size <= DecoderBlockCeiling(std::int64_t{1} << 25);
}

class AllocationFilter {
 public:
  explicit AllocationFilter(DecoderAllocationFilter filter) { SetDecoderAllocationFilter(filter); }
  ~AllocationFilter() { SetDecoderAllocationFilter(nullptr); }
};

// A width x height interlaced 16-bit PNG of `channels` 3 or 4, black but for its first and last
// pixels, which are white: the first is pass 1's first, the last pass 7's last (odd height
// rows are pass 7's, so the height must be even).
Bytes BlackInterlacedPng16(std::uint32_t width, std::uint32_t height, int channels) {
  std::uint64_t size = 0;
  for (const auto& [w, h] : Adam7Passes(width, height))
    if (w > 0 && h > 0) size += PngFilteredSize(std::uint64_t{w} * channels * 2, h);
  const Bytes white(static_cast<std::size_t>(channels) * 2, 0xFF);
  const Bytes idat = DeflatedZeros(size, {{1, white}, {size - white.size(), white}});
  return PngFromChunks({PngHeader(static_cast<int>(width), static_cast<int>(height), 16,
                                  channels == 4 ? 6 : 2, true),
                        {"IDAT", idat}});
}

struct Case {
  const char* what;
  std::uint32_t width, height;
  int channels;
  DecoderAllocationFilter filter;
};

TEST(InterlacedPng16, DecodesAtTheCeilingOfEitherBuild) {
  std::vector<Case> cases = {
      {"RGBA at the 32-bit ceiling, 8192 x 4096", 8192, 4096, 4, AdmittedOn32Bit},
      {"RGB at the 32-bit ceiling, 8192 x 4096", 8192, 4096, 3, AdmittedOn32Bit},
  };
  if (MaxDecodePixels >= (std::int64_t{1} << 27))
    cases.push_back({"RGBA at the 64-bit ceiling, 16384 x 8192", 16384, 8192, 4, nullptr});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = BlackInterlacedPng16(c.width, c.height, c.channels);
    const AllocationFilter filter(c.filter);
    const Image image = DecodeGray(file.data(), static_cast<std::int32_t>(file.size()));
    EXPECT_TRUE(static_cast<bool>(image));
    if (!image) continue;
    EXPECT_EQ(c.width, static_cast<std::uint32_t>(image.width()));
    EXPECT_EQ(c.height, static_cast<std::uint32_t>(image.height()));
    const unsigned char* p = image.data();
    const std::size_t pixels = std::size_t{c.width} * c.height;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < pixels; ++i) sum += p[i];
    EXPECT_EQ(255, p[0]);
    EXPECT_EQ(255, p[pixels - 1]);
    EXPECT_EQ(2u * 255, sum);
  }
}

}  // namespace
}  // namespace imgseek::test
