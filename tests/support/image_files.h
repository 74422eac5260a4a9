// Encoded image files for test fixtures, built in memory.
#pragma once

#include <cstdint>
#include <vector>

namespace imgseek::test {

using Bytes = std::vector<unsigned char>;

// Pixels are row-major, top row first, `channels` bytes a pixel (1 grey, 2 grey+alpha, 3 RGB,
// 4 RGBA).
Bytes EncodePng(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);
Bytes EncodeBmp(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);
Bytes EncodeTga(const std::vector<std::uint8_t>& pixels, int width, int height, int channels);
Bytes EncodeJpeg(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                 int quality);

// Binary PGM (P5), 8-bit grey.
Bytes EncodePgm(const std::vector<std::uint8_t>& gray, int width, int height);

// A 16-bit grey PNG (samples big-endian in the file), stored without compression.
Bytes EncodePng16Gray(const std::vector<std::uint16_t>& gray, int width, int height);

// A 24-bit BMP with rows stored bottom-up (positive height) or top-down (negative height).
Bytes EncodeBmp24(const std::vector<std::uint8_t>& rgb, int width, int height, bool topDown);

// Grey pattern with plenty of structure: every window of a few pixels has variance.
std::vector<std::uint8_t> TexturedGray(int width, int height, std::uint32_t seed);

// Grey images that stress exact correlation differently: textured, uniformly random, all 255, a
// one-pixel checkerboard of 0 and 255, vertical stripes 3 pixels wide.
enum class GrayFill { Textured, Random, White, Checkerboard, Stripes };
std::vector<std::uint8_t> FilledGray(GrayFill fill, int width, int height, std::uint32_t seed);

// Copies the w x h block at (x, y) out of a grey image of the given width.
std::vector<std::uint8_t> CropGray(const std::vector<std::uint8_t>& gray, int width, int x, int y,
                                   int w, int h);

// stb_image's luminance of an RGB pixel: (77 r + 150 g + 29 b) >> 8.
std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace imgseek::test
