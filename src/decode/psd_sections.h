// Where a PSD file's image data starts: after the 26-byte header, the colour-mode data, image
// resources and layers-and-masks sections, each a 32-bit big-endian length and its bytes.
#pragma once

#include <cstdint>

#include "decode/encoded_bytes.h"

namespace imgseek {

// The offset of the image data's compression field; false when the sections run past the end.
inline bool FindPsdImageData(const unsigned char* data, std::int32_t length, std::int64_t& offset) {
  EncodedBytes in(data, length);
  offset = 26;
  for (int section = 0; section < 3; ++section) {
    in.pos = offset;
    offset += 4 + static_cast<std::int64_t>(in.Get32Be());
    if (offset > length) return false;
  }
  return true;
}

}  // namespace imgseek
