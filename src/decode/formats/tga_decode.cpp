// TGA straight to grey or planes, read as stbi__tga_load reads it: raw pixels of 8 to 32 bits,
// 15- and 16-bit colour, palettes (an index past the palette reads entry 0) and run-length
// packets, which may run across rows. Raw rows have fixed places in the file and are shared out
// to the team; run-length data is read in one pass.
#include "decode/encoded_bytes.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/row_blocks.h"
#include "decode/formats/three_byte_rows.h"
#include "decode/reduce_rows.h"

#include <cstring>
#include <vector>

namespace imgseek {
namespace {

// stbi__tga_get_comp: channels of a pixel (or of a palette entry) of `bits` bits; 15- and
// 16-bit colour (`rgb16`) is expanded to three channels.
int ChannelsOf(int bits, bool grey, bool& rgb16) {
  rgb16 = false;
  switch (bits) {
    case 8: return 1;
    case 16:
      if (grey) return 2;
      rgb16 = true;
      return 3;
    case 15: rgb16 = true; return 3;
    case 24:
    case 32: return bits / 8;
    default: return 0;
  }
}

struct TgaHeader {
  std::int32_t width = 0, height = 0;
  int channels = 0;    // of the decoded pixel (stb_image's tga_comp)
  bool rgb16 = false;  // pixels (or palette entries) of 15 or 16 bits
  bool indexed = false;
  bool runLength = false;
  bool bottomUp = true;
  int pixelBytes = 0;  // bytes of a stored pixel or index
  std::int64_t firstPixel = 0;
  std::vector<std::uint8_t> palette;  // entries of `channels` bytes, in R, G, B(, A) order
  int paletteLength = 0;
};

// A 15- or 16-bit colour as stbi__tga_read_rgb16 expands it, in R, G, B order.
void Rgb16(std::uint32_t px, std::uint8_t* out) {
  out[0] = static_cast<std::uint8_t>(((px >> 10) & 31) * 255 / 31);
  out[1] = static_cast<std::uint8_t>(((px >> 5) & 31) * 255 / 31);
  out[2] = static_cast<std::uint8_t>((px & 31) * 255 / 31);
}

// A stored value (`raw`, as read) to its final R, G, B, A: the decoder swaps the first and
// third byte of 3- and 4-channel pixels unless they came from 16-bit colour.
struct Pixel {
  unsigned r, g, b, a;
};
Pixel Finish(const std::uint8_t* raw, int channels, bool rgb16) {
  switch (channels) {
    case 1: return {raw[0], raw[0], raw[0], 255};
    case 2: return {raw[0], raw[0], raw[0], raw[1]};
    case 3: return rgb16 ? Pixel{raw[0], raw[1], raw[2], 255} : Pixel{raw[2], raw[1], raw[0], 255};
    default: return {raw[2], raw[1], raw[0], raw[3]};
  }
}

bool ReadTgaHeader(const unsigned char* data, std::int32_t length, TgaHeader& h) {
  EncodedBytes in(data, length);
  const int idLength = static_cast<int>(in.Get8());
  const unsigned colourMapType = in.Get8();
  int imageType = static_cast<int>(in.Get8());
  const int paletteStart = static_cast<int>(in.Get16Le());
  const int paletteLength = static_cast<int>(in.Get16Le());
  const int paletteBits = static_cast<int>(in.Get8());
  in.Skip(4);  // origin
  const int width = static_cast<int>(in.Get16Le());
  const int height = static_cast<int>(in.Get16Le());
  const int bits = static_cast<int>(in.Get8());
  const unsigned descriptor = in.Get8();
  if (length < 18) return false;
  // stbi__tga_test, which the decoder passes before loading.
  if (colourMapType > 1) return false;
  if (colourMapType == 1) {
    if (imageType != 1 && imageType != 9) return false;
    if (paletteBits != 8 && paletteBits != 15 && paletteBits != 16 && paletteBits != 24 &&
        paletteBits != 32)
      return false;
    if (bits != 8 && bits != 16) return false;
  } else {
    if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) return false;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return false;
  }
  if (width < 1 || height < 1) return false;

  if (imageType >= 8) {
    imageType -= 8;
    h.runLength = true;
  }
  h.bottomUp = ((descriptor >> 5) & 1) == 0;
  h.indexed = colourMapType != 0;
  h.channels = h.indexed ? ChannelsOf(paletteBits, false, h.rgb16)
                         : ChannelsOf(bits, imageType == 3, h.rgb16);
  if (h.channels == 0) return false;
  if (std::int64_t{width} * height * 4 > 0x7fffffff) return false;
  h.width = width;
  h.height = height;
  h.pixelBytes = h.indexed ? (bits == 8 ? 1 : 2) : (h.rgb16 ? 2 : h.channels);

  std::int64_t at = 18 + idLength;
  if (h.indexed) {
    if (paletteLength == 0) return false;
    at += paletteStart;
    const int entryBytes = h.rgb16 ? 2 : h.channels;
    // The decoder refuses a palette cut short; a 16-bit one it would read as zeros past the end.
    if (at + std::int64_t{paletteLength} * entryBytes > length) return false;
    h.paletteLength = paletteLength;
    h.palette.resize(static_cast<std::size_t>(paletteLength) * h.channels);
    for (int i = 0; i < paletteLength; ++i) {
      const unsigned char* p = data + at + static_cast<std::int64_t>(i) * entryBytes;
      std::uint8_t* e = h.palette.data() + static_cast<std::size_t>(i) * h.channels;
      if (h.rgb16) Rgb16(p[0] | static_cast<std::uint32_t>(p[1]) << 8, e);
      else std::memcpy(e, p, static_cast<std::size_t>(h.channels));
    }
    at += std::int64_t{paletteLength} * entryBytes;
  }
  h.firstPixel = at;
  // Raw rows are read whole from the file, or not at all when they run past its end; packets
  // read zeros there, as the decoder's reads do, so they need no such bound.
  if (!h.runLength && at + std::int64_t{width} * height * h.pixelBytes > length) return false;
  return true;
}

// The stored pixel at `p` into `raw` (channels bytes, before the final swap).
void ReadStored(const TgaHeader& h, const unsigned char* p, std::uint8_t* raw) {
  if (h.indexed) {
    unsigned index = h.pixelBytes == 1 ? p[0] : p[0] | static_cast<unsigned>(p[1]) << 8;
    if (index >= static_cast<unsigned>(h.paletteLength)) index = 0;
    std::memcpy(raw, h.palette.data() + static_cast<std::size_t>(index) * h.channels,
                static_cast<std::size_t>(h.channels));
  } else if (h.rgb16) {
    Rgb16(p[0] | static_cast<std::uint32_t>(p[1]) << 8, raw);
  } else {
    std::memcpy(raw, p, static_cast<std::size_t>(h.channels));
  }
}

template <class Out>
void Emit(const TgaHeader& h, const std::uint8_t* raw, std::int32_t x, const Out& out) {
  const Pixel px = Finish(raw, h.channels, h.rgb16);
  if (h.channels <= 2) out.PutGray(x, px.r, px.a);
  else out.Put(x, px.r, px.g, px.b, px.a);
}

template <class Out>
void RawRow(const TgaHeader& h, const unsigned char* in, const Out& out) {
  std::uint8_t raw[4] = {};
  for (std::int32_t x = 0; x < h.width; ++x) {
    ReadStored(h, in + static_cast<std::ptrdiff_t>(x) * h.pixelBytes, raw);
    Emit(h, raw, x, out);
  }
}

void RawGrayRow(const TgaHeader& h, const unsigned char* in, std::uint8_t* out) {
  if (!h.indexed && !h.rgb16) {
    switch (h.channels) {
      case 1: std::memcpy(out, in, static_cast<std::size_t>(h.width)); return;
      case 3: ReduceRow3(in, h.width, GrayWeights{29, 150, 77}, out); return;
      case 4: ActiveReduceRows().row4(in, h.width, GrayWeights{29, 150, 77}, out); return;
      default: break;
    }
  }
  RawRow(h, in, GrayRowOut{out});
}

// Packets in one pass, as the decoder's loop reads them, across rows.
void RunLengthPixels(const TgaHeader& h, const unsigned char* data, std::int32_t length,
                     PixelSink& sink) {
  EncodedBytes in(data, length);
  in.pos = h.firstPixel;
  std::uint8_t raw[4] = {};
  std::uint8_t stored[2] = {};
  int count = 0;
  bool repeating = false;
  for (std::int32_t j = 0; j < h.height; ++j) {
    const std::int32_t y = h.bottomUp ? h.height - 1 - j : j;
    const GrayRowOut gray{sink.colour() ? nullptr : sink.GrayRow(y)};
    const PlaneRowOut planes = sink.colour() ? PlaneOut(sink, y) : PlaneRowOut{};
    for (std::int32_t x = 0; x < h.width; ++x) {
      bool read = true;
      if (count == 0) {
        const unsigned command = in.Get8();
        count = 1 + static_cast<int>(command & 127);
        repeating = (command >> 7) != 0;
      } else if (repeating) {
        read = false;
      }
      if (read) {
        if (h.indexed || h.rgb16) {
          stored[0] = static_cast<std::uint8_t>(in.Get8());
          if (h.pixelBytes == 2) stored[1] = static_cast<std::uint8_t>(in.Get8());
          ReadStored(h, stored, raw);
        } else {
          for (int k = 0; k < h.channels && k < 4; ++k)
            raw[k] = static_cast<std::uint8_t>(in.Get8());
        }
      }
      if (sink.colour()) Emit(h, raw, x, planes);
      else Emit(h, raw, x, gray);
      --count;
    }
  }
}

}  // namespace

FastDecode DecodeTgaFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  TgaHeader h;
  if (!ReadTgaHeader(data, length, h)) return FastDecode::NotTaken;
  if (!sink.Allocate(h.width, h.height, h.channels)) return FastDecode::OutOfMemory;
  if (h.runLength) {
    RunLengthPixels(h, data, length, sink);
    return FastDecode::Decoded;
  }
  const std::int64_t stride = std::int64_t{h.width} * h.pixelBytes;
  const bool copied = !sink.colour() && !h.indexed && h.channels == 1;
  ForRowBlocks(
      h.width, h.height, sink.threads(),
      [&](std::int32_t first, std::int32_t end) {
        for (std::int32_t j = first; j < end; ++j) {
          const unsigned char* in = data + h.firstPixel + stride * j;
          const std::int32_t y = h.bottomUp ? h.height - 1 - j : j;
          if (sink.colour()) RawRow(h, in, PlaneOut(sink, y));
          else RawGrayRow(h, in, sink.GrayRow(y));
        }
      },
      copied ? kCopiedPixelsPerThread : kConvertedPixelsPerThread);
  return FastDecode::Decoded;
}

}  // namespace imgseek
