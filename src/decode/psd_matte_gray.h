// PSD files of four or more channels, decoded to the same grey on every processor.
//
// stb_image 2.27 takes a white matte out of each pixel with partial alpha a (0 < a < 255): each
// colour byte c becomes (unsigned char)(c / (a / 255) + 255 (1 - 255 / a)) in single precision.
// The float is negative where c < 255 - a and as low as -64,770, and C leaves the conversion of
// such a float to a byte undefined: x86 truncates it to 32 bits and keeps the low eight (the
// answers every earlier build gave), aarch64 saturates it to 0. Here the decoder reads the
// colours from a copy that declares three channels (so stb_image takes no matte out) and the
// alpha from the file itself, and the matte is taken out with stb_image's float operations and
// x86's conversion, written out in C++.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

// True for a PSD whose header declares four channels or more.
bool PsdHasAlphaMatte(const unsigned char* data, std::int32_t length);

// stb_image's grey of such a file, (77 r + 150 g + 29 b) >> 8 of the colours with the matte
// taken out, as the x86 builds of stb_image 2.27 give it. Empty when the decoder refuses the
// file or memory runs out.
Image DecodePsdMatteGray(const unsigned char* data, std::int32_t length);

// One colour byte with the matte taken out: stb_image's operations, x86's conversion.
std::uint8_t TakeOutPsdMatte(unsigned colour, unsigned alpha);

}  // namespace imgseek
