// The checks every decode of an encoded file passes before stb_image reads its pixels, shared
// by the grey and the colour entries: the size ceiling, the structures stb_image 2.27 trips
// over, and a short palette filled out in a copy.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/decode_gray.h"
#include "decode/image_format.h"

namespace imgseek {

struct GuardedFile {
  const unsigned char* data = nullptr;  // the bytes to decode: the caller's or `filled`
  std::int32_t length = 0;
  ImageFormat format = ImageFormat::Unknown;
  int channels = 0;                   // as the size query reports them
  bool empty = false;                 // width or height 0, passed on only with keepEmpty
  std::vector<unsigned char> filled;  // a copy with a full palette, when one was needed
  DecodeFailure failure = DecodeFailure::None;
  const char* reason = "";
};

// Runs the checks on `length` bytes (data non-null, length > 0) under a DecoderAllocationScope
// the caller holds open. On failure `failure` and `reason` say why; otherwise `data` and
// `length` are what to hand to the decoder. Throws std::bad_alloc (the palette copy).
// With keepEmpty, a header of no pixels (width or height 0) passes to the decoder, as it did
// before such files were refused: the original edge map answers them with an empty map.
GuardedFile GuardBeforeDecoding(const unsigned char* data, std::int32_t length,
                                std::int64_t maxPixels, bool keepEmpty = false);

// A static text for Undecodable: `reason` when it is not empty, else `fallback`.
const char* ReasonOr(const char* reason, const char* fallback);

}  // namespace imgseek
