// Size limits of the decoder, chosen from what the build's address space can hold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace imgseek {

// The largest image, in pixels, that DecodeGray accepts. While it runs, the decoder itself holds
// up to 28 bytes a pixel (measured: an interlaced 16-bit RGBA PNG, its doubled inflate buffer of
// 16, the image of 8 and a pass of 4), 16 for a plain 16-bit RGBA PNG; after it, a search keeps
// about 1 byte a pixel plus 16 bytes per candidate and an edge map about 3.
// - 64-bit builds: 2^27 = 134,217,728 pixels (16384 x 8192, a 100-megapixel 11648 x 8736 photo).
// - 32-bit builds: 2^25 = 33,554,432 pixels (8K UHD 7680 x 4320, a 6000 x 4000 photo): 8-bit
//   images then stay near 270 MB, inside 2 GB of address space whose largest free blocks rarely
//   exceed a few hundred MB in a host process; a 16-bit PNG may need more and then gives null.
constexpr std::int64_t MaxDecodePixels =
    sizeof(void*) >= 8 ? std::int64_t{1} << 27 : std::int64_t{1} << 25;

// Images of up to 2^22 pixels (4 megapixels) decode whatever their file's length: the decoder's
// largest need, 9 bytes a pixel for a GIF, stays near 40 MB and 30 ms. Larger ones must be in
// proportion to their bytes where a format lets a few bytes claim a large picture without data.
constexpr std::int64_t PixelsWithoutProportion = std::int64_t{1} << 22;

// The most pixels a byte may stand for in formats whose runs reach further (PIC): deflate's
// best, 1,032 bytes a byte of 8-pixel bilevel rows, is about 8,000; LZW's about 3,000.
constexpr std::int64_t MostPixelsPerByte = 4096;

// The largest single block the decoder may ask for, for images of up to `pixels` pixels. The
// largest a valid image needs is a PNG's inflate buffer: stb_image sizes it first for the image
// itself, 8 bytes a pixel (16-bit RGBA) plus a filter byte per row, and doubles it when the data
// outgrows it (stbi__zexpand). An Adam7-interlaced image's data does, by a filter byte per row of
// each pass (up to 15/8 of the rows in all), so the buffer ends at twice the first size: 16 bytes
// a pixel plus 2 bytes a row, for at most 2^24 rows (stb_image's largest side), 32 MB. Anything
// larger can only come from a claimed size or chunk length that the file does not back.
constexpr std::size_t DecoderBlockCeiling(std::int64_t pixels) {
  return static_cast<std::size_t>(pixels) * 16 + (std::size_t{1} << 25);
}
constexpr std::size_t MaxDecoderBlock = DecoderBlockCeiling(MaxDecodePixels);

}  // namespace imgseek
