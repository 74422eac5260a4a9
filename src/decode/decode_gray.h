// Encoded image in memory -> one 8-bit grey channel, row-major, top row first.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

// Decodes `length` bytes (data non-null, length > 0); the format is recognised from the bytes.
// Colour is reduced to luminance, alpha dropped, 16-bit samples reduced to 8, HDR tone-mapped,
// and only the first frame of a GIF is read. The image holds the decoder's own block; it is empty
// when the bytes do not decode.
Image DecodeGray(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
