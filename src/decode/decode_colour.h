// Encoded image in memory -> three 8-bit planes R, G, B (and the alpha plane when asked for),
// through the same guards as the grey entry.
#pragma once

#include <cstdint>

#include "base/image.h"
#include "decode/decode_gray.h"

namespace imgseek {

struct ColourDecodeOutcome {
  Image planes[4];        // R, G, B, and alpha when it was asked for and the file has one
  bool hasAlpha = false;  // the file carries alpha (grey + alpha or RGBA, a palette with alpha)
  DecodeFailure failure = DecodeFailure::None;
  const char* reason = "";
};

// Decodes `length` bytes (data non-null, length > 0) as DecodeGrayWithin does, but keeps the
// colour: a grey file gives R = G = B, 16-bit samples are reduced to their upper byte, HDR
// tone-mapped, the first frame of a GIF read. With `withAlpha` the alpha plane is filled (255
// for a file without alpha, whose hasAlpha is then false). BMP, binary PNM and TGA rows are
// decoded on up to `threads` threads of the team (0: the OpenMP default). Throws
// std::bad_alloc.
ColourDecodeOutcome DecodeColourWithin(const unsigned char* data, std::int32_t length,
                                       std::int64_t maxPixels, bool withAlpha,
                                       std::int32_t threads = 0);

}  // namespace imgseek
