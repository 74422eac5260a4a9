// Captured rows to BGRA32 with alpha 255. Screens come as 32-bit pixels with 8-bit channels at
// some masks (X11 depth 24 and 32, Windows DIB sections) or as 16-bit ones (X11 depth 16).
#pragma once

#include <cstdint>

namespace imgseek::screen {

struct PixelLayout {
  int bitsPerPixel = 32;  // 16 or 32
  std::uint32_t redMask = 0xff0000, greenMask = 0xff00, blueMask = 0xff;
  bool mostSignificantFirst = false;  // the pixels' byte order in memory
};

// True when the layout is already B, G, R, X in memory: then only alpha needs setting.
bool IsBgrx(const PixelLayout& layout);

// False for a layout this code cannot read (another pixel size, a mask that is empty or wider
// than 8 bits at 32 bpp).
bool CanConvert(const PixelLayout& layout);

// Writes 255 into every fourth byte of the rows.
void SetOpaque(std::uint8_t* rows, std::int32_t stride, std::int32_t width, std::int32_t height);

// Converts width x height pixels of `layout` to BGRA with alpha 255 (CanConvert must hold). Each
// channel narrower than 8 bits is widened with its high bits repeated (5-bit 31 becomes 255).
void ConvertToBgra(const std::uint8_t* source, std::int32_t sourceStride, const PixelLayout& layout,
                   std::int32_t width, std::int32_t height, std::uint8_t* target,
                   std::int32_t targetStride);

}  // namespace imgseek::screen
