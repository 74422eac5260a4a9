// PNG without interlacing or 16-bit samples (grey of 1 to 8 bits, grey + alpha, RGB, RGBA,
// palettes of 1 to 8 bits, transparency chunks: what screen captures, icons and most tools
// write), read as stbi__parse_png_file reads it: the image data inflated by libdeflate in one
// call into a buffer of exactly the size the rows need, unfiltered in place (serially: each row
// depends on the one above), then turned into grey or planes by the team. Every other PNG, and
// any file whose chunks or data stb_image might read otherwise (an unknown critical chunk, a
// zlib stream that is cut, damaged, longer or shorter than the rows, a filter type past 4), is
// left to stb_image. stb_image ignores the chunk CRCs and the zlib checksum, and so does this.
#include <libdeflate.h>

#include <cstring>
#include <cstdlib>
#include <memory>

#include "decode/decoder_allocator.h"
#include "decode/encoded_bytes.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/row_blocks.h"
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

constexpr std::uint32_t Type(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

struct DecoderBlock {
  void operator()(void* p) const noexcept { imgseek_decoder_free(p); }
};
using Block = std::unique_ptr<unsigned char, DecoderBlock>;

struct Inflater {
  void operator()(libdeflate_decompressor* d) const noexcept { libdeflate_free_decompressor(d); }
};

// stbi__depth_scale_table: grey samples of fewer bits widened to 0..255.
constexpr unsigned kDepthScale[9] = {0, 0xff, 0x55, 0, 0x11, 0, 0, 0, 0x01};

struct PngLayout {
  std::uint32_t width = 0, height = 0;
  unsigned depth = 8;
  unsigned colour = 0;
  int channels = 0;  // stored: 1 grey or palette index, 2 grey + alpha, 3 RGB, 4 RGBA
  // The palette as stb_image holds it at the end of the chunks: entries written by every PLTE
  // in turn (alpha 255), alphas by tRNS. `written` entries have been written at least once.
  std::uint8_t palette[256][4] = {};
  unsigned paletteLength = 0, written = 0;
  bool paletteAlpha = false;  // a tRNS chunk for the palette
  bool transparent = false;   // a tRNS colour for grey or RGB
  std::uint8_t key[3] = {};   // that colour, as stb_image compares it
  // The image data: one chunk's bytes in place, or several chunks' joined in `joined`.
  const unsigned char* data = nullptr;
  std::size_t length = 0;
  Block joined;
};

// The chunks as stb_image walks them, for the files this decoder covers.
bool ReadPngChunks(const unsigned char* file, std::int32_t length, PngLayout& png) {
  EncodedBytes in(file, length);
  static const unsigned char kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  if (length < 8 || std::memcmp(file, kSignature, 8) != 0) return false;
  in.pos = 8;
  bool first = true;
  std::size_t idatBytes = 0;
  int idatChunks = 0;
  const unsigned char* firstIdat = nullptr;
  for (;;) {
    if (in.Remaining() < 12) return false;
    const std::uint32_t size = in.Get32Be();
    const std::uint32_t type = in.Get32Be();
    const std::int64_t start = in.pos;
    if (static_cast<std::int64_t>(size) + 4 > in.Remaining()) return false;  // data and CRC inside the file
    if (first && type != Type('I', 'H', 'D', 'R')) return false;
    switch (type) {
      case Type('I', 'H', 'D', 'R'): {
        if (!first || size != 13) return false;
        first = false;
        png.width = in.Get32Be();
        png.height = in.Get32Be();
        const unsigned depth = in.Get8(), colour = in.Get8(), compression = in.Get8(), filter = in.Get8(),
                       interlace = in.Get8();
        if (png.width == 0 || png.height == 0 || png.width > (1u << 24) || png.height > (1u << 24)) return false;
        if (compression != 0 || filter != 0 || interlace != 0) return false;
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8) return false;  // 16 bits: stb_image
        if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6) return false;
        if (depth != 8 && colour != 0 && colour != 3) return false;  // odd layouts: left to stb_image
        png.depth = depth;
        png.colour = colour;
        png.channels = colour == 3 ? 1 : (colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0);
        const unsigned limitChannels = colour == 3 ? 4u : static_cast<unsigned>(png.channels);
        if ((1u << 30) / png.width / limitChannels < png.height) return false;
        break;
      }
      case Type('P', 'L', 'T', 'E'): {
        if (size > 256 * 3 || size % 3 != 0) return false;  // refused by stb_image
        png.paletteLength = size / 3;
        if (png.paletteLength > png.written) png.written = png.paletteLength;
        for (unsigned i = 0; i < png.paletteLength; ++i) {
          for (int k = 0; k < 3; ++k) png.palette[i][k] = static_cast<std::uint8_t>(in.Get8());
          png.palette[i][3] = 255;
        }
        break;
      }
      case Type('t', 'R', 'N', 'S'):
        if (idatChunks != 0) return false;  // refused by stb_image
        if (png.colour == 3) {
          if (png.paletteLength == 0 || size > png.paletteLength) return false;  // refused
          png.paletteAlpha = true;
          for (unsigned i = 0; i < size; ++i) png.palette[i][3] = static_cast<std::uint8_t>(in.Get8());
        } else {
          if (png.colour == 4 || png.colour == 6) return false;  // refused: alpha already
          if (size != static_cast<std::uint32_t>(png.channels) * 2) return false;  // refused
          png.transparent = true;
          for (int k = 0; k < png.channels; ++k)
            png.key[k] = static_cast<std::uint8_t>((in.Get16Be() & 255) * kDepthScale[png.depth]);
        }
        break;
      case Type('I', 'D', 'A', 'T'):
        if (png.colour == 3 && png.paletteLength == 0) return false;  // refused: no PLTE yet
        if (idatChunks++ == 0) firstIdat = file + start;
        idatBytes += size;
        break;
      case Type('I', 'E', 'N', 'D'): {
        if (idatChunks == 0 || idatBytes > 0x7fffffff) return false;
        // Entries no PLTE wrote are whatever stb_image's stack held (the guards give a short
        // palette a full one ahead of it): such a file is left to stb_image.
        if (png.colour == 3 && png.written < (1u << png.depth)) return false;
        png.length = idatBytes;
        if (idatChunks == 1) {
          png.data = firstIdat;
          return true;
        }
        // Several chunks: joined, as stb_image joins them.
        png.joined.reset(static_cast<unsigned char*>(imgseek_decoder_malloc(idatBytes)));
        if (!png.joined) return false;
        EncodedBytes again(file, length);
        again.pos = 8;
        std::size_t at = 0;
        while (at < idatBytes) {
          const std::uint32_t n = again.Get32Be();
          const std::uint32_t t = again.Get32Be();
          if (t == Type('I', 'D', 'A', 'T')) {
            std::memcpy(png.joined.get() + at, file + again.pos, n);
            at += n;
          }
          again.Skip(static_cast<std::int64_t>(n) + 4);
        }
        png.data = png.joined.get();
        return true;
      }
      case Type('C', 'g', 'B', 'I'): return false;  // Apple's variant: left to stb_image
      default:
        if ((type & (1u << 29)) == 0) return false;  // an unknown critical chunk: refused
        break;
    }
    in.pos = start + size + 4;
  }
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// One row in place: `cur` holds the filtered bytes, `prior` the row above, unfiltered (null for
// the first row, which reads zeros above it). Bpp bytes a pixel.
template <int Bpp>
void Unfilter(unsigned filter, std::uint8_t* cur, const std::uint8_t* prior, std::uint32_t n) {
  switch (filter) {
    case 1:
      for (std::uint32_t k = Bpp; k < n; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + cur[k - Bpp]);
      break;
    case 2:
      if (prior != nullptr)
        for (std::uint32_t k = 0; k < n; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + prior[k]);
      break;
    case 3:
      if (prior == nullptr) {
        for (std::uint32_t k = Bpp; k < n; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + (cur[k - Bpp] >> 1));
      } else {
        for (std::uint32_t k = 0; k < Bpp; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + (prior[k] >> 1));
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + ((prior[k] + cur[k - Bpp]) >> 1));
      }
      break;
    case 4:
      if (prior == nullptr) {
        for (std::uint32_t k = Bpp; k < n; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + cur[k - Bpp]);
      } else {
        for (std::uint32_t k = 0; k < Bpp; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + prior[k]);
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + Paeth(cur[k - Bpp], prior[k], prior[k - Bpp]));
      }
      break;
    default: break;
  }
}

void UnfilterRow(int bpp, unsigned filter, std::uint8_t* cur, const std::uint8_t* prior, std::uint32_t n) {
  switch (bpp) {
    case 1: Unfilter<1>(filter, cur, prior, n); break;
    case 2: Unfilter<2>(filter, cur, prior, n); break;
    case 3: Unfilter<3>(filter, cur, prior, n); break;
    default: Unfilter<4>(filter, cur, prior, n); break;
  }
}

// Samples of fewer than 8 bits of one unfiltered row, one byte each: grey widened to 0..255,
// palette indices as they are (stb_image's expansion pass).
void ExpandRow(const std::uint8_t* in, const PngLayout& png, std::uint8_t* out) {
  const unsigned depth = png.depth;
  const unsigned scale = png.colour == 0 ? kDepthScale[depth] : 1;
  const unsigned mask = (1u << depth) - 1;
  const unsigned perByte = 8 / depth;
  for (std::uint32_t x = 0; x < png.width; ++x) {
    const unsigned shift = 8 - depth * (x % perByte + 1);
    out[x] = static_cast<std::uint8_t>(scale * ((in[x / perByte] >> shift) & mask));
  }
}

struct Conversion {
  const PngLayout& png;
  std::uint8_t luma[256];  // grey of each palette entry
};

void GrayRow(const std::uint8_t* in, const Conversion& c, std::int32_t width, std::uint8_t* out) {
  if (c.png.colour == 3) {
    for (std::int32_t x = 0; x < width; ++x) out[x] = c.luma[in[x]];
    return;
  }
  switch (c.png.channels) {
    case 1: std::memcpy(out, in, static_cast<std::size_t>(width)); break;
    case 2:
      for (std::int32_t x = 0; x < width; ++x) out[x] = in[2 * x];
      break;
    case 3: ReduceRowFrom(in, 3, 0, width, GrayWeights{77, 150, 29}, out); break;
    default: ReduceRow4(in, width, GrayWeights{77, 150, 29}, out); break;
  }
}

void PlaneRow(const std::uint8_t* in, const Conversion& c, std::int32_t width, const PlaneRowOut& out) {
  const PngLayout& png = c.png;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * png.channels;
    if (png.colour == 3) {
      const std::uint8_t* e = png.palette[p[0]];
      out.Put(x, e[0], e[1], e[2], e[3]);
      continue;
    }
    switch (png.channels) {
      case 1: out.PutGray(x, p[0], png.transparent && p[0] == png.key[0] ? 0 : 255); break;
      case 2: out.PutGray(x, p[0], p[1]); break;
      case 3: {
        const bool keyed = png.transparent && p[0] == png.key[0] && p[1] == png.key[1] && p[2] == png.key[2];
        out.Put(x, p[0], p[1], p[2], keyed ? 0 : 255);
        break;
      }
      default: out.Put(x, p[0], p[1], p[2], p[3]); break;
    }
  }
}

}  // namespace

FastDecode DecodePngFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  PngLayout png;
  if (!ReadPngChunks(data, length, png)) return FastDecode::NotTaken;
  // The zlib header as stbi__parse_zlib_header checks it; the checksum at the end is not read.
  if (png.length < 2) return FastDecode::NotTaken;
  const unsigned cmf = png.data[0], flg = png.data[1];
  if ((cmf * 256 + flg) % 31 != 0 || (flg & 32) != 0 || (cmf & 15) != 8) return FastDecode::NotTaken;

  const std::uint32_t rowBytes =
      static_cast<std::uint32_t>((std::uint64_t{png.width} * static_cast<unsigned>(png.channels) * png.depth + 7) / 8);
  const std::size_t stride = static_cast<std::size_t>(rowBytes) + 1;
  const std::size_t rawLength = stride * png.height;
  Block raw(static_cast<unsigned char*>(imgseek_decoder_malloc(rawLength)));
  std::unique_ptr<libdeflate_decompressor, Inflater> inflater(libdeflate_alloc_decompressor());
  if (!raw || !inflater) return FastDecode::NotTaken;
  std::size_t produced = 0;
  // Exactly the rows, no more and no less: stb_image grows its buffer for more (and may then
  // fail on what follows) and refuses less, so both are left to it.
  if (libdeflate_deflate_decompress_ex(inflater.get(), png.data + 2, png.length - 2, raw.get(), rawLength, nullptr,
                                       &produced) != LIBDEFLATE_SUCCESS ||
      produced != rawLength)
    return FastDecode::NotTaken;
  for (std::uint32_t y = 0; y < png.height; ++y)
    if (raw.get()[stride * y] > 4) return FastDecode::NotTaken;  // stb_image refuses the file
  png.joined.reset();

  // Samples of fewer than 8 bits get a byte each, in a block of their own: the rows above
  // must stay packed while the rows below are unfiltered.
  Block expanded;
  if (png.depth < 8) {
    expanded.reset(static_cast<unsigned char*>(imgseek_decoder_malloc(std::size_t{png.width} * png.height)));
    if (!expanded) return FastDecode::NotTaken;
  }
  const int channelsInFile = png.colour == 3 ? (png.paletteAlpha ? 4 : 3) : png.channels + (png.transparent ? 1 : 0);
  if (!sink.Allocate(static_cast<std::int32_t>(png.width), static_cast<std::int32_t>(png.height), channelsInFile))
    return FastDecode::OutOfMemory;
  const int filterBytes = png.depth < 8 ? 1 : png.channels;
  for (std::uint32_t y = 0; y < png.height; ++y) {
    std::uint8_t* row = raw.get() + stride * y;
    UnfilterRow(filterBytes, row[0], row + 1, y == 0 ? nullptr : row + 1 - stride, rowBytes);
    if (expanded) ExpandRow(row + 1, png, expanded.get() + std::size_t{png.width} * y);
  }
  Conversion conversion{png, {}};
  for (int i = 0; i < 256; ++i)
    conversion.luma[i] = LumaByte(png.palette[i][0], png.palette[i][1], png.palette[i][2]);
  const auto width = static_cast<std::int32_t>(png.width);
  ForRowBlocks(width, static_cast<std::int32_t>(png.height), sink.threads(), [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* row = expanded ? expanded.get() + std::size_t{png.width} * static_cast<std::size_t>(y)
                                         : raw.get() + stride * static_cast<std::size_t>(y) + 1;
      if (sink.colour())
        PlaneRow(row, conversion, width, PlaneOut(sink, y));
      else
        GrayRow(row, conversion, width, sink.GrayRow(y));
    }
  });
  return FastDecode::Decoded;
}

}  // namespace imgseek
