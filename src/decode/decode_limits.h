// Size limits of the decoder, chosen from what the build's address space can hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgseek {

// The largest image, in pixels, that DecodeGray accepts. While it runs, the decoder itself may
// hold up to 8 bytes a pixel (16-bit RGBA); after it, a search keeps about 1 byte a pixel plus
// 16 bytes per candidate and an edge map about 3.
// - 64-bit builds: 2^27 = 134,217,728 pixels (16384 x 8192, a 100-megapixel 11648 x 8736 photo).
// - 32-bit builds: 2^25 = 33,554,432 pixels (8K UHD 7680 x 4320, a 6000 x 4000 photo): the
//   decoder's 8 bytes a pixel then stay near 270 MB, inside 2 GB of address space whose largest
//   free blocks rarely exceed a few hundred MB in a host process.
constexpr std::int64_t MaxDecodePixels = sizeof(void*) >= 8 ? std::int64_t{1} << 27 : std::int64_t{1} << 25;

// The largest single block the decoder may ask for: 8 bytes a pixel (16-bit RGBA) at the ceiling,
// plus 32 MB for per-row filter bytes and small tables. Anything larger can only come from a
// claimed size or chunk length that the file does not back.
constexpr std::size_t MaxDecoderBlock =
    static_cast<std::size_t>(MaxDecodePixels) * 8 + (std::size_t{1} << 25);

}  // namespace imgseek
