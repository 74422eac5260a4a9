// An 8-bit grey image as a complete BMP file in a result block.
#pragma once

#include <cstdint>

#include "edges/gray_image.h"

namespace imgseek {

// 14-byte file header, 40-byte information header, 256-entry grey palette, then the rows
// bottom-up, each padded with zeros to a multiple of 4 bytes. Returns the block (released with
// FreeMemory) and stores its length at fileLength, or returns null when the block cannot be
// allocated or its length would not fit a signed 32-bit count (fileLength then untouched).
unsigned char* EncodeGrayBmp(const GrayImage& image, std::int32_t* fileLength);

}  // namespace imgseek
