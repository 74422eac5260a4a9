/*
 * Builds a complete 8-bit grey BMP in one block. AllocateGrayBmp sizes the block and writes the
 * headers and palette but leaves the pixel bytes unset; EncodeGrayBmp calls it, then fills those
 * bytes row by row. Both store the length only on success.
 */
#include "edges/encode_gray_bmp.h"

#include <cstddef>
#include <cstring>

#include "base/result_block.h"

namespace imgseek {
namespace {

constexpr std::int64_t kPixelOffset = kGrayBmpPixelOffset;

// Writes byte by byte, low byte first as BMP requires, whatever the host's byte order or the
// alignment of the address: 0x1234 becomes 34 12.
void Put16(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v);
  at[1] = static_cast<unsigned char>(v >> 8);
}

void Put32(unsigned char* at, std::uint32_t v) {
  Put16(at, v);
  Put16(at + 2, v >> 16);
}

}  // namespace

unsigned char* AllocateGrayBmp(std::int32_t width, std::int32_t height, std::int32_t* fileLength) {
  // Computed in 64 bits so that the size can be checked before it is narrowed; a width of 5 gives
  // a stride of 8.
  const std::int64_t stride = (static_cast<std::int64_t>(width) + 3) & ~std::int64_t{3};
  const std::int64_t imageSize = stride * height;
  const std::int64_t length = kPixelOffset + imageSize;
  // Only a picture of nearly 2^31 pixels gets here; its length has no 32-bit count.
  if (length > INT32_MAX) return nullptr;
  unsigned char* file = AllocateResultBlock(static_cast<std::size_t>(length));
  if (file == nullptr) return nullptr;

  // Clears both headers (14 + 40 bytes), so the fields not set below, such as the compression
  // type, read as zero.
  std::memset(file, 0, 54);
  file[0] = 'B';
  file[1] = 'M';
  Put32(file + 2, static_cast<std::uint32_t>(length));
  Put32(file + 10, static_cast<std::uint32_t>(kPixelOffset));
  Put32(file + 14, 40);
  Put32(file + 18, static_cast<std::uint32_t>(width));
  Put32(file + 22, static_cast<std::uint32_t>(height));  // positive: bottom row first
  Put16(file + 26, 1);                                   // colour planes
  Put16(file + 28, 8);                                   // bits per pixel
  Put32(file + 34, static_cast<std::uint32_t>(imageSize));
  for (int i = 0; i < 256; ++i) {
    unsigned char* entry = file + 54 + 4 * i;
    entry[0] = entry[1] = entry[2] = static_cast<unsigned char>(i);
    entry[3] = 0;
  }

  *fileLength = static_cast<std::int32_t>(length);
  return file;
}

unsigned char* EncodeGrayBmp(const ImageView& image, std::int32_t* fileLength) {
  const std::int32_t width = image.width, height = image.height;
  std::int32_t length = 0;
  unsigned char* file = AllocateGrayBmp(width, height, &length);
  if (file == nullptr) return nullptr;
  static const unsigned char kZeros[4] = {0, 0, 0, 0};
  const std::size_t stride = GrayBmpStride(width);
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t fill = stride - w;
  unsigned char* out = file + kPixelOffset;
  // Walks the image from its last row up, because the positive height stored in the header means
  // bottom row first.
  for (std::int32_t r = height - 1; r >= 0; --r) {
    if (w > 0) std::memcpy(out, image.Row(r), w);
    // The padding has to be written, as the block's pixel bytes arrive unset.
    if (fill > 0) std::memcpy(out + w, kZeros, fill);
    out += stride;
  }
  *fileLength = length;
  return file;
}

}  // namespace imgseek
