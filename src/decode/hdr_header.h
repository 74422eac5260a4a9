// The header of a Radiance HDR file as stb_image 2.27 reads it (stbi__hdr_load): a magic line,
// lines up to an empty one (one must name the run-length RGBE format), then "-Y height +X
// width". Shared by the run walk in front of the decoder and the fast decoder.
#pragma once

#include <cstdint>

namespace imgseek {

struct HdrHeader {
  std::int32_t width = 0, height = 0;
  std::int64_t dataStart = 0;  // offset of the first scanline
  // A side's digits name a number outside int. The decoder casts strtol's long to int: where
  // long has 64 bits (Linux) "4294967297" becomes 1, where it has 32 (Windows) every such side
  // becomes INT_MAX, so no build-independent picture is read from it. The sides are then 0.
  bool sideOutsideInt = false;
};

// False when the file is not one the decoder reads as HDR, or its header is one it refuses
// (another format, another layout, a side over 2^24). Either side may come back 0 or negative,
// which the decoder refuses later, by size.
bool ReadHdrHeader(const unsigned char* data, std::int32_t length, HdrHeader& header);

}  // namespace imgseek
