// Encoders for the formats that stb_image_write does not write, built by hand from each
// format's layout so that tests and the fuzz seed corpus cover every decoder. Pixels are
// row-major, top row first.
#pragma once

#include <cstdint>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

// GIF89a with a 256-entry grey palette (entry i is grey i) and one frame per image; LZW codes
// stay 9 bits wide (a clear code every 254 codes).
Bytes EncodeGifGray(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height);

// PSD, RGB colour mode, 8 bits; `channels` 3 or 4 planes, raw or PackBits (rle true).
Bytes EncodePsd(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                bool rle);

// Softimage PIC: one 8-bit packet for R, G, B (and A when channels is 4), uncompressed or
// mixed run-length (rle true).
Bytes EncodePic(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                bool rle);

// Binary PPM (P6) with 8-bit samples.
Bytes EncodePpm(const std::vector<std::uint8_t>& rgb, int width, int height);

// Binary PGM (P5) or PPM (P6) with 16-bit samples, maxval 65535, stored as the decoder reads
// them (two bytes each, most significant first).
Bytes EncodePnm16(const std::vector<std::uint16_t>& samples, int width, int height, int channels);

// A 16-bit RGB PNG (samples big-endian), stored without compression.
Bytes EncodePng16Rgb(const std::vector<std::uint16_t>& rgb, int width, int height);

// Radiance HDR from RGBE quadruples: flat for widths below 8, run-length rows otherwise.
Bytes EncodeHdr(const std::vector<std::uint8_t>& rgbe, int width, int height);

// Uncompressed TGA (type 2 or 3), bottom-up rows, 1, 3 or 4 channels.
Bytes EncodeTgaRaw(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);

// 8-bit palettised BMP with a grey palette.
Bytes EncodeBmp8Gray(const std::vector<std::uint8_t>& gray, int width, int height);

}  // namespace imgseek::test
