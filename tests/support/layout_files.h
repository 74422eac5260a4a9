// BMP, PNM, TGA and Radiance HDR files of every layout the decoders read, built field by field so
// that a test can set each header value the decoder looks at. Pixel bytes are random (every byte
// string is valid pixel data in these formats); `seed` picks them.
#pragma once

#include <cstdint>

#include "support/image_files.h"

namespace imgseek::test {

struct BmpLayout {
  int headerSize = 40;           // 12, 40, 56, 108, 124 (others to test refusals)
  int bits = 24;                 // 1, 4, 8, 16, 24, 32, ...
  std::int32_t compression = 0;  // 0 raw, 3 bit fields; any value goes into the field
  std::uint32_t masks[4] = {};   // R, G, B, A: in the header (V3 and up) or after it (bit fields)
  int paletteEntries = -1;       // -1: every index reachable (1 << bits) for 8 bits and less
  int width = 13;
  int height = 9;
  bool topDown = false;
  int gap = 0;             // bytes between the palette (or header) and the pixels
  bool zeroAlpha = false;  // 32 bits: the fourth byte of every pixel 0
};
Bytes MakeBmp(const BmpLayout& layout, std::uint32_t seed);

struct PnmLayout {
  char kind = '6';  // '5' grey, '6' colour
  int maxValue = 255;
  int width = 13;
  int height = 9;
  const char* separator = " ";  // between the header's fields ("\n# comment\n", "\t", ...)
};
Bytes MakePnm(const PnmLayout& layout, std::uint32_t seed);

struct TgaLayout {
  int imageType = 2;    // 1, 2, 3 raw; 9, 10, 11 run-length
  int bits = 24;        // pixel or index bits
  int paletteBits = 0;  // 0: no palette; 8, 15, 16, 24, 32
  int paletteLength = 0;
  int paletteStart = 0;
  int idLength = 0;
  int width = 13;
  int height = 9;
  bool topDown = false;
  int maxIndex = 255;  // indices are random below this (past the palette reads entry 0)
};
// Run-length files mix repeated and literal packets of random lengths, across rows.
Bytes MakeTga(const TgaLayout& layout, std::uint32_t seed);

struct HdrLayout {
  int width = 13;  // below 8 or from 32,768: flat; otherwise run-length rows
  int height = 9;
  int flatFrom = -1;    // run-length files: the first row written flat (-1: none)
  int flatRows = -1;    // of those, how many the file holds (-1: all)
  int exponents = 256;  // exponent bytes are random below this, and 0 in one pixel of 16
};
// Random pixels; run-length rows mix runs and literal packets of random lengths.
Bytes MakeHdr(const HdrLayout& layout, std::uint32_t seed);

}  // namespace imgseek::test
