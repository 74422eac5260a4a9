/*
 * Gives a sink its storage, one grey block or separate colour planes, and records the width that
 * the row accessors use as their stride.
 */
#include "decode/formats/pixel_sink.h"

#include "decode/decoder_allocator.h"

namespace imgseek {

bool PixelSink::Allocate(std::int32_t width, std::int32_t height, int channelsInFile) {
  width_ = width;
  height_ = height;
  channelsInFile_ = channelsInFile;
  // Widened before multiplying, since 65536 x 65536 overflows 32 bits.
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!colour_) {
    auto* block = static_cast<std::uint8_t*>(imgseek_decoder_malloc(pixels));
    if (block == nullptr) return false;
    DecoderAllocationScope::Keep(block);
    gray_ = Image::Adopt(block, width, height);
    return true;
  }
  // Without alpha, planes_[3] is left unallocated, so PlaneRow(3, y) yields null and Put skips it.
  for (int k = 0; k < (withAlpha_ ? 4 : 3); ++k) planes_[k] = Image(width, height);
  return true;
}

}  // namespace imgseek
