// An 8-bit grey image as a complete BMP file in a result block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/image.h"

namespace imgseek {

// 14-byte file header, 40-byte information header, 256-entry grey palette, then the rows
// bottom-up, each padded with zeros to a multiple of 4 bytes. Returns the block (released with
// FreeMemory) and stores its length at fileLength, or returns null when the block cannot be
// allocated or its length would not fit a signed 32-bit count (fileLength then untouched).
unsigned char* EncodeGrayBmp(const ImageView& image, std::int32_t* fileLength);

// Row stride of the BMP pixel rows: the width rounded up to a multiple of 4.
constexpr std::size_t GrayBmpStride(std::int32_t width) {
  return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
}
constexpr std::size_t kGrayBmpPixelOffset = 14 + 40 + 256 * 4;  // 1078

// A block for a width x height grey BMP with its headers and palette written and its
// GrayBmpStride(width) x height pixel bytes at kGrayBmpPixelOffset left for the caller to fill.
// Null under the same conditions as EncodeGrayBmp.
unsigned char* AllocateGrayBmp(std::int32_t width, std::int32_t height, std::int32_t* fileLength);

}  // namespace imgseek
