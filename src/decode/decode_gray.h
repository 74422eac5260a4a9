// Encoded image in memory -> one 8-bit grey channel, row-major, top row first.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace imgseek {

struct FreeDeleter {
  void operator()(unsigned char* p) const noexcept { std::free(p); }
};

// Decoder-owned pixels: released with free, never handed to a caller of the library.
using DecodedPixels = std::unique_ptr<unsigned char, FreeDeleter>;

struct DecodedImage {
  DecodedPixels pixels;  // null when decoding failed
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// Decodes `length` bytes (data non-null, length > 0); the format is recognised from the bytes.
// Colour is reduced to luminance, alpha dropped, 16-bit samples reduced to 8, HDR tone-mapped,
// and only the first frame of a GIF is read.
DecodedImage DecodeGray(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
