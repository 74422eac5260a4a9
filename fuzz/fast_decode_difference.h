// The fast decoders (src/decode/formats) against stb_image itself on one file: after the
// guards, a file the fast path takes must give exactly stb_image's grey bytes, colour planes
// and alpha. Shared by the differential fuzzer and the decode tests.
#pragma once

#include <cstdint>

namespace imgseek::fuzz {

struct FastDecodeCheck {
  bool taken = false;  // a fast decoder read the file, for grey or colour
  bool grayTaken = false, colourTaken = false;
  const char* difference = nullptr;  // what differed from stb_image; null when nothing did
};

// `threads` is handed to the fast decoders; the reference is stb_image on the bytes the guards
// pass on (16-bit PNM through the library's own reduction of stb_image's native samples).
FastDecodeCheck CompareFastWithStb(const unsigned char* data, std::int32_t length,
                                   std::int32_t threads);

}  // namespace imgseek::fuzz
