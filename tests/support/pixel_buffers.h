// Pixel buffers of the 1.1 interface for tests: one RGB picture laid out in every format, packed,
// with padded rows or bottom-up, and buffers that end at a page the process may not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "imgseek.h"

namespace imgseek::test {

enum class RowOrder { Packed, Padded, BottomUp };

// A picture as RGB bytes, row-major, top row first.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  std::vector<std::uint8_t> Gray() const;  // with the decoder's luminance
  RgbPicture Crop(int x, int y, int w, int h) const;
};

// A textured picture whose channels differ (so every colour format shows its order).
RgbPicture TexturedRgb(int width, int height, std::uint32_t seed);

// The picture in one of the pixel formats (IMGSEEK_GRAY8 takes its luminance), with the rows laid
// out as asked; `image` points into `bytes`. Alpha bytes are set to a value that changes nothing.
struct PixelBuffer {
  std::vector<std::uint8_t> bytes;
  imgseek_image image{};
};
PixelBuffer Lay(const RgbPicture& picture, std::int32_t format, RowOrder order);

// An encoded file (PNG, BMP, ...) as a 1.1 image; it points into `file`.
imgseek_image Encoded(const std::vector<unsigned char>& file);

// Bytes per pixel of a pixel format.
int BytesPerPixel(std::int32_t format);

// The same buffer copied into memory whose last readable byte is the buffer's last one (or,
// with atStart, whose first readable byte is its first): a read outside faults at once.
class GuardedBuffer {
 public:
  GuardedBuffer(const PixelBuffer& buffer, bool atStart);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;
  const imgseek_image& image() const { return image_; }

 private:
  void* mapping_ = nullptr;
  std::size_t mapped_ = 0;
  imgseek_image image_{};
};

}  // namespace imgseek::test
