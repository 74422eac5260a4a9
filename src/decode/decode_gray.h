// Encoded image in memory -> one 8-bit grey channel, row-major, top row first.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

enum class DecodeFailure { None, Undecodable, TooLarge, OutOfMemory };

struct DecodeOutcome {
  Image image;  // the decoder's own block; empty on failure
  DecodeFailure failure = DecodeFailure::None;
  const char* reason = "";  // a static text for Undecodable: the decoder's or a guard's
};

// Decodes `length` bytes (data non-null, length > 0); the format is recognised from the bytes.
// Colour is reduced to luminance, alpha dropped, 16-bit samples reduced to 8, HDR tone-mapped,
// and only the first frame of a GIF is read. An image whose header claims more than maxPixels
// pixels (or than the library's ceiling, whichever is less) is TooLarge before any pixel is
// decoded. BMP, binary PNM and TGA rows are decoded on up to `threads` threads of the team (0:
// the OpenMP default); the pixels are the same for every count.
DecodeOutcome DecodeGrayWithin(const unsigned char* data, std::int32_t length,
                               std::int64_t maxPixels, std::int32_t threads = 0);

// The same under the library's ceiling, the image alone (empty when the bytes do not decode).
Image DecodeGray(const unsigned char* data, std::int32_t length);

// DecodeGray, but a header of no pixels (width or height 0) is decoded as the decoder takes it
// rather than refused: GetCannyBmp has always answered such a file with an empty map of its
// size, and its answers do not change.
Image DecodeGrayKeepingEmpty(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
