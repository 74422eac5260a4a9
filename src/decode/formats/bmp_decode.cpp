// BMP rows straight to grey or planes. Every stored row has a fixed place in the file, so the
// rows are shared out to the team; the grey of 24- and 32-bit pixels goes through the
// library's row reductions (the 32-bit one a vector kernel).
#include <atomic>
#include <cstring>

#include "decode/formats/bmp_header.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/row_blocks.h"
#include "decode/formats/three_byte_rows.h"
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

// BMP stores blue, green, red: weights for the bytes in that order.
constexpr GrayWeights kBgrWeights{29, 150, 77};

std::uint32_t Load16Le(const unsigned char* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8;
}
std::uint32_t Load32Le(const unsigned char* p) {
  return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[3]) << 24;
}

// Pixel x's palette index in a stored row of 8, 4 or 1 bits a pixel (the high bits first).
template <int Bits>
inline unsigned PaletteIndex(const unsigned char* in, std::int32_t x) {
  if constexpr (Bits == 8) return in[x];
  else if constexpr (Bits == 4) return (in[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
  else return (in[x >> 3] >> (7 - (x & 7))) & 1;
}

// Palette indices of one stored row.
template <int Bits, class Out>
void PaletteRow(const unsigned char* in, std::int32_t width, const BmpHeader& h, const Out& out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const unsigned index = PaletteIndex<Bits>(in, x);
    const std::uint8_t* p = h.palette[index];
    out.Put(x, p[0], p[1], p[2], 255);
  }
}

// Grey of palette indices through a table of each entry's luminance.
template <int Bits>
void PaletteGrayRow(const unsigned char* in, std::int32_t width, const std::uint8_t* luma,
                    std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const unsigned index = PaletteIndex<Bits>(in, x);
    out[x] = luma[index];
  }
}

// Bit-field pixels; returns the OR of the row's alpha values, as the decoder accumulates it.
template <int Bytes, class Out>
unsigned FieldRow(const unsigned char* in, std::int32_t width, const BmpHeader& h, const Out& out) {
  unsigned alphaSeen = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t v = Bytes == 2 ? Load16Le(in + 2 * x) : Load32Le(in + 4 * x);
    const unsigned a = h.hasAlphaField ? h.alpha.Extract(v) : 255u;
    alphaSeen |= a;
    out.Put(x, h.red.Extract(v), h.green.Extract(v), h.blue.Extract(v), a);
  }
  return alphaSeen;
}

// One stored row into output row y; the OR of its alpha values (255 where alpha is fixed).
unsigned GrayRow(const unsigned char* in, const BmpHeader& h, std::uint8_t* out,
                 const std::uint8_t* luma) {
  const std::int32_t w = h.width;
  switch (h.pixels) {
    case BmpPixels::Palette1: PaletteGrayRow<1>(in, w, luma, out); break;
    case BmpPixels::Palette4: PaletteGrayRow<4>(in, w, luma, out); break;
    case BmpPixels::Palette8: PaletteGrayRow<8>(in, w, luma, out); break;
    case BmpPixels::Bgr24: ReduceRow3(in, w, kBgrWeights, out); break;
    case BmpPixels::Bgra32: ActiveReduceRows().row4(in, w, kBgrWeights, out); break;
    case BmpPixels::Fields16: return FieldRow<2>(in, w, h, GrayRowOut{out});
    case BmpPixels::Fields32: return FieldRow<4>(in, w, h, GrayRowOut{out});
  }
  return 255;
}

unsigned PlaneRow(const unsigned char* in, const BmpHeader& h, const PlaneRowOut& out) {
  const std::int32_t w = h.width;
  switch (h.pixels) {
    case BmpPixels::Palette1: PaletteRow<1>(in, w, h, out); break;
    case BmpPixels::Palette4: PaletteRow<4>(in, w, h, out); break;
    case BmpPixels::Palette8: PaletteRow<8>(in, w, h, out); break;
    case BmpPixels::Bgr24:
      for (std::int32_t x = 0; x < w; ++x) out.Put(x, in[3 * x + 2], in[3 * x + 1], in[3 * x], 255);
      break;
    case BmpPixels::Bgra32: {
      unsigned alphaSeen = 0;
      for (std::int32_t x = 0; x < w; ++x) {
        const unsigned char* p = in + 4 * x;
        alphaSeen |= p[3];
        out.Put(x, p[2], p[1], p[0], p[3]);
      }
      return alphaSeen;
    }
    case BmpPixels::Fields16: return FieldRow<2>(in, w, h, out);
    case BmpPixels::Fields32: return FieldRow<4>(in, w, h, out);
  }
  return 255;
}

}  // namespace

FastDecode DecodeBmpFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  BmpHeader h;
  if (!ReadBmpHeader(data, length, h)) return FastDecode::NotTaken;
  if (!sink.Allocate(h.width, h.height, h.channelsInFile)) return FastDecode::OutOfMemory;
  std::uint8_t luma[256];
  for (int i = 0; i < 256; ++i)
    luma[i] = LumaByte(h.palette[i][0], h.palette[i][1], h.palette[i][2]);

  std::atomic<unsigned> alphaSeen{0};
  ForRowBlocks(h.width, h.height, sink.threads(), [&](std::int32_t first, std::int32_t end) {
    unsigned seen = 0;
    for (std::int32_t j = first; j < end; ++j) {
      const unsigned char* in = data + h.firstRow + h.stride * j;
      const std::int32_t y = h.bottomUp ? h.height - 1 - j : j;
      seen |= sink.colour() ? PlaneRow(in, h, PlaneOut(sink, y))
                            : GrayRow(in, h, sink.GrayRow(y), luma);
    }
    alphaSeen.fetch_or(seen, std::memory_order_relaxed);
  });
  // stb_image reads a 32-bit alpha that is 0 in every pixel as absent: opaque.
  if (sink.alpha() && h.alphaZeroMeansOpaque && alphaSeen.load() == 0)
    for (std::int32_t y = 0; y < h.height; ++y) std::memset(sink.PlaneRow(3, y), 255, h.width);
  return FastDecode::Decoded;
}

}  // namespace imgseek
