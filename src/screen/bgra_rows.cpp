/*
 * Rewrites captured pixel rows as BGRA with alpha 255. ConvertToBgra trusts its layout, so
 * CanConvert has to approve it first; where IsBgrx holds, SetOpaque can finish the rows in place
 * instead. A conversion turns the three masks into shifts and widths once, then assembles a pixel
 * from its bytes and widens its channels one by one. Nothing is kept between calls.
 */
#include "screen/bgra_rows.h"

#include <cstring>
#include <initializer_list>

namespace imgseek::screen {

namespace {

// A width of 0 marks a mask that is empty or has gaps; CanConvert refuses it.
struct Channel {
  int shift = 0;  // of the lowest bit
  int bits = 0;
};

// Counts the zeros below the mask's lowest run, then the ones in it: 0x07e0 gives shift 5, bits 6.
// Bits left over after that run, as in 0x0f0f, mean a gap.
Channel ChannelOf(std::uint32_t mask) {
  Channel channel;
  // Without this return the first loop would never end, as an empty mask has no set bit to stop
  // at.
  if (mask == 0) return channel;
  while ((mask & 1u) == 0) mask >>= 1, ++channel.shift;
  while ((mask & 1u) != 0) mask >>= 1, ++channel.bits;
  if (mask != 0) channel.bits = 0;  // not one run of bits
  return channel;
}

// Needs at least one bit in the channel: with none, the filling loop would make no progress.
std::uint8_t Widen(std::uint32_t pixel, const Channel& channel) {
  std::uint32_t value = (pixel >> channel.shift) & ((1u << channel.bits) - 1u);
  if (channel.bits >= 8) return static_cast<std::uint8_t>(value >> (channel.bits - 8));
  // Repeating the high bits maps the full range onto 0..255: 5-bit 31 -> 255, 6-bit 32 -> 130.
  std::uint32_t wide = 0;
  int filled = 0;
  // A 5-bit 16 is doubled to 528 in 10 bits, and dropping the lowest two gives 132.
  while (filled < 8) {
    wide = (wide << channel.bits) | value;
    filled += channel.bits;
  }
  return static_cast<std::uint8_t>(wide >> (filled - 8));
}

// Builds the value by shifts, so the host's own byte order does not matter: bytes 34 12 (hex),
// least significant first, read as 0x1234.
std::uint32_t ReadPixel(const std::uint8_t* at, int bytes, bool mostSignificantFirst) {
  std::uint32_t pixel = 0;
  for (int i = 0; i < bytes; ++i) {
    const int from = mostSignificantFirst ? i : bytes - 1 - i;
    pixel = (pixel << 8) | at[from];
  }
  return pixel;
}

}  // namespace

bool IsBgrx(const PixelLayout& layout) {
  return layout.bitsPerPixel == 32 && !layout.mostSignificantFirst && layout.redMask == 0xff0000u &&
         layout.greenMask == 0xff00u && layout.blueMask == 0xffu;
}

bool CanConvert(const PixelLayout& layout) {
  if (layout.bitsPerPixel != 16 && layout.bitsPerPixel != 32) return false;
  for (std::uint32_t mask : {layout.redMask, layout.greenMask, layout.blueMask}) {
    const Channel channel = ChannelOf(mask);
    // The last test refuses masks that reach past the pixel, such as 0xff0000 at 16 bits, whose
    // top bit would be number 23.
    if (channel.bits == 0 || channel.bits > 8 || channel.shift + channel.bits > layout.bitsPerPixel)
      return false;
  }
  return true;
}

void SetOpaque(std::uint8_t* rows, std::int32_t stride, std::int32_t width, std::int32_t height) {
  for (std::int32_t y = 0; y < height; ++y) {
    // Whole pixels as words: an OR of 0xff000000 on each little-endian BGRX pixel, which the
    // compiler turns into a vector loop (a byte store every fourth byte does not vectorise).
    std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t pixel;
      // Copying through memcpy permits rows that are not aligned to four bytes.
      std::memcpy(&pixel, row + 4 * x, 4);
      pixel |= 0xff000000u;
      std::memcpy(row + 4 * x, &pixel, 4);
    }
  }
}

void ConvertToBgra(const std::uint8_t* source, std::int32_t sourceStride, const PixelLayout& layout,
                   std::int32_t width, std::int32_t height, std::uint8_t* target,
                   std::int32_t targetStride) {
  const Channel red = ChannelOf(layout.redMask), green = ChannelOf(layout.greenMask),
                blue = ChannelOf(layout.blueMask);
  const int bytes = layout.bitsPerPixel / 8;
  for (std::int32_t y = 0; y < height; ++y) {
    // Widening before the multiplication keeps offsets in tall images from overflowing 32 bits,
    // and a negative stride steps backwards through memory.
    const std::uint8_t* in = source + static_cast<std::ptrdiff_t>(y) * sourceStride;
    std::uint8_t* out = target + static_cast<std::ptrdiff_t>(y) * targetStride;
    for (std::int32_t x = 0; x < width; ++x, in += bytes, out += 4) {
      const std::uint32_t pixel = ReadPixel(in, bytes, layout.mostSignificantFirst);
      out[0] = Widen(pixel, blue);
      out[1] = Widen(pixel, green);
      out[2] = Widen(pixel, red);
      out[3] = 255;
    }
  }
}

}  // namespace imgseek::screen
