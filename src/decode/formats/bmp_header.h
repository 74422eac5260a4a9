// A BMP header as stb_image 2.27 reads it (stbi__bmp_parse_header and the start of
// stbi__bmp_load), for the layouts the fast decoder covers.
#pragma once

#include <cstdint>

namespace imgseek {

enum class BmpPixels { Palette1, Palette4, Palette8, Bgr24, Bgra32, Fields16, Fields32 };

// One colour field of a 16- or 32-bit pixel, extracted as stbi__shiftsigned does: the masked
// value moved so that its highest bit lands on bit 7, cut to `bits` bits, then widened to 8 by
// repeating its bits (a multiply and a shift from stb_image's tables).
struct BmpField {
  std::uint32_t mask = 0;
  int shift = 0;  // right shift; negative: a left shift
  int drop = 0;   // 8 - bits
  unsigned multiply = 0;
  int widen = 0;

  unsigned Extract(std::uint32_t v) const {
    std::uint32_t x = v & mask;
    x = shift < 0 ? x << -shift : x >> shift;
    return ((x >> drop) * multiply) >> widen;
  }
};

struct BmpHeader {
  BmpPixels pixels = BmpPixels::Bgr24;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool bottomUp = true;               // stored last row first (a positive height)
  std::int64_t firstRow = 0;          // offset of the first stored row
  std::int64_t stride = 0;            // bytes from one stored row to the next
  int channelsInFile = 3;             // stb_image's count: 4 when the header names an alpha mask
  std::uint8_t palette[256][3] = {};  // R, G, B; entries past the file's read black
  BmpField red, green, blue, alpha;   // the fields of 16- and 32-bit pixels
  bool hasAlphaField = false;         // false: alpha reads 255
  bool alphaZeroMeansOpaque = false;  // an alpha that is 0 in every pixel reads 255
};

// True when the file is one the fast decoder reads exactly as stb_image does: a header
// stb_image accepts, a covered layout, and every stored row inside the file. `data` and
// `length` are the bytes stb_image would read.
bool ReadBmpHeader(const unsigned char* data, std::int32_t length, BmpHeader& header);

}  // namespace imgseek
