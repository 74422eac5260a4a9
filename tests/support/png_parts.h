// PNG files assembled chunk by chunk, for fixtures that stb_image_write cannot make: palette
// images, several PLTE chunks, Adam7 interlacing. Deflate and CRC come from zlib.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

struct PngChunk {
  std::string type;  // four letters
  Bytes data;
};

// The IHDR chunk: colour type 0, 2, 3, 4 or 6; depth 1 to 16; Adam7 when `interlaced`.
PngChunk PngHeader(int width, int height, int depth, int colorType, bool interlaced);

// The signature, then every chunk with its length and CRC, then IEND.
Bytes PngFromChunks(const std::vector<PngChunk>& chunks);

// True when `png` is a signature and chunks up to IEND, each with the CRC of its type and data.
bool PngChunksCarryTheirCrc(const Bytes& png);

// A zlib stream of `raw`.
Bytes Deflated(const Bytes& raw);

// A zlib stream of `size` bytes that are zero except for the patches (offset, bytes), made
// without holding the inflated bytes: fixtures of gigabytes stay a few megabytes.
Bytes DeflatedZeros(std::uint64_t size,
                    const std::vector<std::pair<std::uint64_t, Bytes>>& patches);

// Bytes of one PNG pass or image: a filter byte 0 and the row's bytes for each row.
// `rowBytes` is ceil(width x bits a pixel / 8).
std::uint64_t PngFilteredSize(std::uint64_t rowBytes, std::uint64_t rows);

// The seven Adam7 passes of a width x height image: their widths and heights in pixels, in
// pass order (empty passes included as 0).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Adam7Passes(std::uint32_t width,
                                                                 std::uint32_t height);

}  // namespace imgseek::test
