// Grey from the decoder's native-channel output, for the formats whose one-channel path in
// stb_image 2.27 is broken: PIC (its RGBA-to-grey conversion runs on a null buffer after a
// failed read) and 16-bit PNM (converted as if its samples were bytes: CVE-2021-42716). The
// reduction is stb_image's own, so the result equals its one-channel path wherever that works.
#pragma once

#include <cstdint>

#include "decode/decode_gray.h"

namespace imgseek {

// stb_image's luminance, (77 r + 150 g + 29 b) >> 8; alpha is dropped.
inline unsigned LumaOf(unsigned r, unsigned g, unsigned b) {
  return (77 * r + 150 * g + 29 * b) >> 8;
}

// PIC through its native layout: 4 channels of 8 bits.
Image DecodePicGray(const unsigned char* data, std::int32_t length);

// 16-bit PNM through its native channels at 16 bits; the 16-bit luminance is then reduced to
// its upper byte, as stb_image reduces every 16-bit result.
Image DecodePnm16Gray(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
