// The header of a Radiance HDR file as stb_image 2.27 reads it (stbi__hdr_load): a magic line,
// lines up to an empty one (one must name the run-length RGBE format), then "-Y height +X
// width". Shared by the run walk in front of the decoder and the fast decoder.
#pragma once

#include <cstdint>

namespace imgseek {

struct HdrHeader {
  std::int32_t width = 0, height = 0;
  std::int64_t dataStart = 0;  // offset of the first scanline
};

// False when the file is not one the decoder reads as HDR, or its header is one it refuses
// (another format, another layout, a side over 2^24). The sides are read with strtol and cast
// to int, as the decoder reads them, so a side past the range of long (or, where long has 32
// bits, of int) means what it means to the decoder. Either side may come back 0 or negative,
// which the decoder refuses later, by size.
bool ReadHdrHeader(const unsigned char* data, std::int32_t length, HdrHeader& header);

}  // namespace imgseek
