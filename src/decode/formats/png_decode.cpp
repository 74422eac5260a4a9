// 8-bit PNG without palette, transparency chunk or interlacing (grey, grey + alpha, RGB, RGBA:
// what screen captures and most tools write), read as stbi__parse_png_file reads it: the image
// data inflated by libdeflate in one call into a buffer of exactly the size the rows need,
// unfiltered in place (serially: each row depends on the one above), then turned into grey or
// planes by the team. Every other PNG, and any file whose chunks or data stb_image might read
// otherwise (an unknown critical chunk, a zlib stream that is cut, damaged, longer or shorter
// than the rows, a filter type past 4), is left to stb_image. stb_image ignores the chunk CRCs
// and the zlib checksum, and so does this.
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

struct PngLayout {
  std::uint32_t width = 0, height = 0;
  int channels = 0;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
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
        if (depth != 8 || compression != 0 || filter != 0 || interlace != 0) return false;
        if (colour != 0 && colour != 2 && colour != 4 && colour != 6) return false;
        png.channels = (colour & 2 ? 3 : 1) + (colour & 4 ? 1 : 0);
        if ((1u << 30) / png.width / static_cast<unsigned>(png.channels) < png.height) return false;
        break;
      }
      case Type('I', 'D', 'A', 'T'):
        if (idatChunks++ == 0) firstIdat = file + start;
        idatBytes += size;
        break;
      case Type('I', 'E', 'N', 'D'): {
        if (idatChunks == 0 || idatBytes > 0x7fffffff) return false;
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
      // A palette (stb_image checks its length even for colour types that do not use it), a
      // transparency colour, Apple's CgBI variant: left to stb_image.
      case Type('P', 'L', 'T', 'E'):
      case Type('t', 'R', 'N', 'S'):
      case Type('C', 'g', 'B', 'I'):
        return false;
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

void GrayRow(const std::uint8_t* in, int channels, std::int32_t width, std::uint8_t* out) {
  switch (channels) {
    case 1: std::memcpy(out, in, static_cast<std::size_t>(width)); break;
    case 2:
      for (std::int32_t x = 0; x < width; ++x) out[x] = in[2 * x];
      break;
    case 3: ReduceRowFrom(in, 3, 0, width, GrayWeights{77, 150, 29}, out); break;
    default: ReduceRow4(in, width, GrayWeights{77, 150, 29}, out); break;
  }
}

void PlaneRow(const std::uint8_t* in, int channels, std::int32_t width, const PlaneRowOut& out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * channels;
    switch (channels) {
      case 1: out.PutGray(x, p[0], 255); break;
      case 2: out.PutGray(x, p[0], p[1]); break;
      case 3: out.Put(x, p[0], p[1], p[2], 255); break;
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

  const std::uint32_t rowBytes = png.width * static_cast<std::uint32_t>(png.channels);
  const std::size_t rawLength = (static_cast<std::size_t>(rowBytes) + 1) * png.height;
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
  const std::size_t stride = static_cast<std::size_t>(rowBytes) + 1;
  for (std::uint32_t y = 0; y < png.height; ++y)
    if (raw.get()[stride * y] > 4) return FastDecode::NotTaken;  // stb_image refuses the file
  png.joined.reset();

  if (!sink.Allocate(static_cast<std::int32_t>(png.width), static_cast<std::int32_t>(png.height), png.channels))
    return FastDecode::OutOfMemory;
  for (std::uint32_t y = 0; y < png.height; ++y) {
    std::uint8_t* row = raw.get() + stride * y;
    UnfilterRow(png.channels, row[0], row + 1, y == 0 ? nullptr : row + 1 - stride, rowBytes);
  }
  const auto width = static_cast<std::int32_t>(png.width);
  ForRowBlocks(width, static_cast<std::int32_t>(png.height), sink.threads(), [&](std::int32_t first, std::int32_t end) {
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* row = raw.get() + stride * static_cast<std::size_t>(y) + 1;
      if (sink.colour())
        PlaneRow(row, png.channels, width, PlaneOut(sink, y));
      else
        GrayRow(row, png.channels, width, sink.GrayRow(y));
    }
  });
  return FastDecode::Decoded;
}

}  // namespace imgseek
