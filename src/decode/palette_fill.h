// stb_image 2.27 keeps a BMP's palette and a PNG's PLTE in 256-entry stack arrays (pal in
// stbi__bmp_load, palette in stbi__parse_png_file), fills only the entries the file gives and
// looks a pixel's index up without a check: an index past the file's entries reads whatever an
// earlier call left on the stack, different from call to call and build to build. GIF (its
// palettes live in a zeroed context) and TGA (an index past the palette reads entry 0) are
// defined already; PSD has no palette mode in stb_image.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/image_format.h"

namespace imgseek {

// For a BMP or PNG whose palette is shorter than its pixels' indices can reach: a copy of the
// file whose palette has an entry for every index, black and opaque past the file's own, in
// `copy`. The file's own entries keep their place, so every pixel inside them decodes as
// before. `copy` stays empty when the file needs none (no palette, a full one, or a header the
// decoder refuses anyway). False when the copy would not fit the decoder's int length.
bool FillShortPalette(ImageFormat format, const unsigned char* data, std::int32_t length,
                      std::vector<unsigned char>& copy);

// The two formats' halves of FillShortPalette; each leaves `copy` empty when nothing is needed.
void BmpWithFullPalette(const unsigned char* data, std::int32_t length,
                        std::vector<unsigned char>& copy);
void PngWithFullPalette(const unsigned char* data, std::int32_t length,
                        std::vector<unsigned char>& copy);

}  // namespace imgseek
