// PNG of every colour type and depth (palettes and grey of 1 to 8 bits, 8- and 16-bit grey,
// grey + alpha, RGB and RGBA, transparency chunks, Adam7 interlacing), read as
// stbi__parse_png_file reads it: the image data inflated by zlib in one call into a buffer of
// exactly the size the rows need, unfiltered in place (serially: each row depends on
// the one above), then turned into grey or planes by the team. Any file whose chunks or data
// stb_image might read otherwise (an unknown critical chunk, a zlib stream that is cut,
// damaged, longer or shorter than the rows, a filter type past 4, a layout outside the PNG
// rules, Apple's CgBI variant) is left to stb_image. stb_image ignores the chunk CRCs and the
// zlib checksum, and so does this.
//
// zlib rather than a faster inflater: the streams zlib accepts are ones stb_image's inflater
// accepts with the same bytes. zlib refuses incomplete Huffman codes but for the one-codeword
// case, whose other codeword both treat as invalid; libdeflate also takes an empty code and
// reads any bits as its first symbol, where stb_image stops with "bad codelengths" (a stream
// of fuzz/regressions/fast_decode shows it).
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "base/cpu_relax.h"
#include "base/parallel_for.h"
#include "base/thread_team.h"
#include "decode/decoder_allocator.h"
#include "decode/encoded_bytes.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/png_unfilter.h"
#include "decode/formats/row_blocks.h"
#include "decode/formats/three_byte_rows.h"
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

// 256 KB slices: they stay in a core's second-level cache while their rows are unfiltered.
constexpr std::size_t kSlice = std::size_t{1} << 18;

// Raw deflate (the zlib header checked by hand, as stb_image checks it; no checksum) into
// exactly `size` bytes, a slice at a time: after each, rowsDone(bytes so far) may work on what
// has arrived while it is still in the cache, and stop the whole by returning false. True when
// the stream ends exactly at `size` bytes.
template <class RowsDone>
bool InflateExactly(const unsigned char* in, std::size_t inLength, unsigned char* out,
                    std::size_t size, RowsDone rowsDone) {
  if (inLength > 0xffffffffu || size > 0xffffffffu) return false;
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return false;
  z.next_in = const_cast<unsigned char*>(in);
  z.avail_in = static_cast<uInt>(inLength);
  z.next_out = out;
  std::size_t produced = 0;
  int result = Z_OK;
  bool going = true;
  while (going) {
    const std::size_t slice = std::min(kSlice, size - produced);
    z.avail_out = static_cast<uInt>(slice);
    result = inflate(&z, produced + slice == size ? Z_FINISH : Z_NO_FLUSH);
    produced += slice - z.avail_out;
    if (!rowsDone(produced)) {
      inflateEnd(&z);
      return false;
    }
    // Stop at the end of the stream, at an error, or when a call made no progress.
    going = result == Z_OK && z.avail_out == 0 && produced < size;
    if (result == Z_OK && produced == size) {
      result = inflate(&z, Z_FINISH);  // the end-of-block code needs no room
      going = false;
    }
  }
  inflateEnd(&z);
  return result == Z_STREAM_END && produced == size;
}

// InflateExactly with rowsDone on a second thread of the team: one thread inflates, slice after
// slice, and the other works on each slice's rows behind it, so that only the inflate is serial
// (a 4K RGBA photograph: 46 ms inflating, 11 ms unfiltering, which the chain from pixel to pixel
// keeps serial too). The inflating thread never waits for the other, so a team that runs the
// two in turn still decodes. A team of one, and rows of a few slices, where the second thread's
// wake-up would cost more than it saves, stay on this thread. Nothing here throws.
template <class RowsDone>
bool InflateWithRowsBehind(const unsigned char* in, std::size_t inLength, unsigned char* out,
                           std::size_t size, std::int32_t threads, RowsDone rowsDone) {
  if (size <= 4 * kSlice || TeamSize(threads) < 2)
    return InflateExactly(in, inLength, out, size, rowsDone);
  std::atomic<std::size_t> arrived{0};
  std::atomic<bool> inflating{true}, refused{false};
  bool inflated = false;
  auto work = [&](std::int32_t item, std::int32_t) {
    if (item == 0) {
      inflated = InflateExactly(in, inLength, out, size, [&](std::size_t produced) {
        arrived.store(produced, std::memory_order_release);
        return !refused.load(std::memory_order_relaxed);
      });
      inflating.store(false, std::memory_order_release);
      return;
    }
    std::size_t seen = 0;
    for (int spins = 0;;) {
      // Read in this order: once the inflate has stopped, `arrived` is final.
      const bool going = inflating.load(std::memory_order_acquire);
      const std::size_t now = arrived.load(std::memory_order_acquire);
      if (now != seen) {
        seen = now, spins = 0;
        if (!rowsDone(now)) {
          refused.store(true, std::memory_order_relaxed);
          return;
        }
      } else if (!going) {
        return;
      } else if (++spins < 4096) {
        CpuRelax();
      } else {
        std::this_thread::yield();  // a slice takes a third of a millisecond or more
      }
    }
  };
  ParallelFor(2, 2, work);
  return inflated && !refused.load(std::memory_order_relaxed);
}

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
  std::uint16_t key[3] = {};  // that colour, as stb_image compares it (16 bits for 16-bit images)
  bool interlaced = false;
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
    if (static_cast<std::int64_t>(size) + 4 > in.Remaining())
      return false;  // data and CRC inside the file
    if (first && type != Type('I', 'H', 'D', 'R')) return false;
    switch (type) {
      case Type('I', 'H', 'D', 'R'): {
        if (!first || size != 13) return false;
        first = false;
        png.width = in.Get32Be();
        png.height = in.Get32Be();
        const unsigned depth = in.Get8(), colour = in.Get8(), compression = in.Get8(),
                       filter = in.Get8(), interlace = in.Get8();
        if (png.width == 0 || png.height == 0 || png.width > (1u << 24) || png.height > (1u << 24))
          return false;
        if (compression != 0 || filter != 0 || interlace > 1) return false;
        if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return false;
        if (colour != 0 && colour != 2 && colour != 3 && colour != 4 && colour != 6) return false;
        if (colour == 3 && depth == 16) return false;
        if (depth < 8 && colour != 0 && colour != 3)
          return false;  // odd layouts: left to stb_image
        png.interlaced = interlace == 1;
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
          for (unsigned i = 0; i < size; ++i)
            png.palette[i][3] = static_cast<std::uint8_t>(in.Get8());
        } else {
          if (png.colour == 4 || png.colour == 6) return false;  // refused: alpha already
          if (size != static_cast<std::uint32_t>(png.channels) * 2) return false;  // refused
          png.transparent = true;
          for (int k = 0; k < png.channels; ++k) {
            const unsigned v = in.Get16Be();
            png.key[k] = png.depth == 16
                             ? static_cast<std::uint16_t>(v)
                             : static_cast<std::uint8_t>((v & 255) * kDepthScale[png.depth]);
          }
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

// One reduced image of the stored rows: the whole image, or an Adam7 pass.
struct Pass {
  std::uint32_t width, height;   // pixels
  std::uint32_t x0, y0, dx, dy;  // where its pixels go in the image
  std::uint32_t rowBytes;        // stored bytes a row, the filter byte aside
  std::size_t offset;            // of its first row in the inflated data
};

int PassesOf(const PngLayout& png, Pass* passes, std::size_t& total) {
  static constexpr std::uint32_t kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kY0[7] = {0, 0, 4, 0, 2, 0, 1};
  static constexpr std::uint32_t kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
  const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(png.channels) * png.depth;
  int count = 0;
  total = 0;
  for (int p = 0; p < (png.interlaced ? 7 : 1); ++p) {
    Pass pass{png.width, png.height, 0, 0, 1, 1, 0, total};
    if (png.interlaced) {
      // stb_image's pass sizes, (side - origin + spacing - 1) / spacing: 0 for a side no longer
      // than the origin, and such a pass has no stored rows.
      if (png.width <= kX0[p] || png.height <= kY0[p]) continue;
      pass = {(png.width - kX0[p] + kDx[p] - 1) / kDx[p],
              (png.height - kY0[p] + kDy[p] - 1) / kDy[p],
              kX0[p],
              kY0[p],
              kDx[p],
              kDy[p],
              0,
              total};
    }
    pass.rowBytes = static_cast<std::uint32_t>((pass.width * bitsPerPixel + 7) / 8);
    total += (static_cast<std::size_t>(pass.rowBytes) + 1) * pass.height;
    passes[count++] = pass;
  }
  return count;
}

// Samples of fewer than 8 bits of one unfiltered row, one byte each: grey widened to 0..255,
// palette indices as they are (stb_image's expansion pass).
std::uint8_t SubByteSample(const std::uint8_t* in, const PngLayout& png, std::uint32_t x) {
  const unsigned depth = png.depth;
  const unsigned perByte = 8 / depth;
  const unsigned shift = 8 - depth * (x % perByte + 1);
  const unsigned scale = png.colour == 0 ? kDepthScale[depth] : 1;
  return static_cast<std::uint8_t>(scale * ((in[x / perByte] >> shift) & ((1u << depth) - 1)));
}

unsigned Be16(const std::uint8_t* p) { return static_cast<unsigned>(p[0]) << 8 | p[1]; }

struct Conversion {
  const PngLayout& png;
  std::uint8_t luma[256];  // grey of each palette entry
};

// 16-bit pixels: stb_image reduces to grey at 16 bits, (77 r + 150 g + 29 b) >> 8, and keeps
// the upper byte of every result; a transparency colour is compared at 16 bits.
void GrayRow16(const std::uint8_t* in, const PngLayout& png, std::int32_t width,
               std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * png.channels * 2;
    if (png.channels <= 2) {
      out[x] = p[0];
    } else {
      const unsigned y16 = (77 * Be16(p) + 150 * Be16(p + 2) + 29 * Be16(p + 4)) >> 8;
      out[x] = static_cast<std::uint8_t>(y16 >> 8);
    }
  }
}

void PlaneRow16(const std::uint8_t* in, const PngLayout& png, std::int32_t width,
                const PlaneRowOut& out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = in + static_cast<std::ptrdiff_t>(x) * png.channels * 2;
    switch (png.channels) {
      case 1: out.PutGray(x, p[0], png.transparent && Be16(p) == png.key[0] ? 0 : 255); break;
      case 2: out.PutGray(x, p[0], p[2]); break;
      case 3: {
        const bool keyed = png.transparent && Be16(p) == png.key[0] && Be16(p + 2) == png.key[1] &&
                           Be16(p + 4) == png.key[2];
        out.Put(x, p[0], p[2], p[4], keyed ? 0 : 255);
        break;
      }
      default: out.Put(x, p[0], p[2], p[4], p[6]); break;
    }
  }
}

void GrayRow(const std::uint8_t* in, const Conversion& c, std::int32_t width, std::uint8_t* out) {
  if (c.png.depth == 16) return GrayRow16(in, c.png, width, out);
  if (c.png.colour == 3) {
    for (std::int32_t x = 0; x < width; ++x) out[x] = c.luma[in[x]];
    return;
  }
  switch (c.png.channels) {
    case 1: std::memcpy(out, in, static_cast<std::size_t>(width)); break;
    case 2:
      for (std::int32_t x = 0; x < width; ++x) out[x] = in[2 * x];
      break;
    case 3: ReduceRow3(in, width, GrayWeights{77, 150, 29}, out); break;
    default: ActiveReduceRows().row4(in, width, GrayWeights{77, 150, 29}, out); break;
  }
}

void PlaneRow(const std::uint8_t* in, const Conversion& c, std::int32_t width,
              const PlaneRowOut& out) {
  const PngLayout& png = c.png;
  if (png.depth == 16) return PlaneRow16(in, png, width, out);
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
        const bool keyed =
            png.transparent && p[0] == png.key[0] && p[1] == png.key[1] && p[2] == png.key[2];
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
  if ((cmf * 256 + flg) % 31 != 0 || (flg & 32) != 0 || (cmf & 15) != 8)
    return FastDecode::NotTaken;

  Pass passes[7];
  std::size_t rawLength = 0;
  const int passCount = PassesOf(png, passes, rawLength);
  Block raw(static_cast<unsigned char*>(imgseek_decoder_malloc(rawLength)));
  if (!raw) return FastDecode::NotTaken;
  // Rows are unfiltered in place as they arrive, pass after pass.
  const int filterBytes = png.depth < 8 ? 1 : (png.depth == 16 ? 2 : 1) * png.channels;
  int pass = 0;
  std::uint32_t row = 0;
  auto unfilterArrived = [&](std::size_t arrived) {
    for (; pass < passCount; ++pass, row = 0) {
      const Pass& p = passes[pass];
      const std::size_t stride = p.rowBytes + std::size_t{1};
      for (; row < p.height; ++row) {
        const std::size_t at = p.offset + stride * row;
        if (at + stride > arrived) return true;
        std::uint8_t* r = raw.get() + at;
        if (r[0] > 4) return false;  // stb_image refuses the file
        UnfilterRow(filterBytes, r[0], r + 1, row == 0 ? nullptr : r + 1 - stride, p.rowBytes);
      }
    }
    return true;
  };
  // Exactly the rows, no more and no less: stb_image grows its buffer for more (and may then
  // fail on what follows) and refuses less, so both are left to it, as is a stream that needs
  // bytes past its end (stb_image reads zeros there).
  if (!InflateWithRowsBehind(png.data + 2, png.length - 2, raw.get(), rawLength, sink.threads(),
                             unfilterArrived) ||
      pass != passCount)
    return FastDecode::NotTaken;
  png.joined.reset();

  // The rows to convert: the stored ones in place, or, for samples of fewer than 8 bits (one
  // byte each once expanded) and for interlaced images (the passes put together), a block of
  // their own. Rows above must stay as stored while the rows below are unfiltered.
  const int sampleBytes = png.depth < 8 ? 1 : png.channels * (png.depth / 8);
  const bool inPlace = !png.interlaced && png.depth >= 8;
  const std::size_t rowStride =
      inPlace ? passes[0].rowBytes + std::size_t{1} : std::size_t{png.width} * sampleBytes;
  Block samples;
  if (!inPlace) {
    samples.reset(static_cast<unsigned char*>(imgseek_decoder_malloc(rowStride * png.height)));
    if (!samples) return FastDecode::NotTaken;
  }
  const int channelsInFile =
      png.colour == 3 ? (png.paletteAlpha ? 4 : 3) : png.channels + (png.transparent ? 1 : 0);
  if (!sink.Allocate(static_cast<std::int32_t>(png.width), static_cast<std::int32_t>(png.height),
                     channelsInFile))
    return FastDecode::OutOfMemory;
  for (int p = 0; p < passCount && !inPlace; ++p) {
    const Pass& ps = passes[p];
    const std::size_t stride = ps.rowBytes + std::size_t{1};
    for (std::uint32_t y = 0; y < ps.height; ++y) {
      const std::uint8_t* stored = raw.get() + ps.offset + stride * y + 1;
      std::uint8_t* target = samples.get() + rowStride * (ps.y0 + ps.dy * y);
      for (std::uint32_t x = 0; x < ps.width; ++x) {
        std::uint8_t* at = target + static_cast<std::size_t>(ps.x0 + ps.dx * x) * sampleBytes;
        if (png.depth < 8) *at = SubByteSample(stored, png, x);
        else
          std::memcpy(at, stored + static_cast<std::size_t>(x) * sampleBytes,
                      static_cast<std::size_t>(sampleBytes));
      }
    }
  }
  Conversion conversion{png, {}};
  for (int i = 0; i < 256; ++i)
    conversion.luma[i] = LumaByte(png.palette[i][0], png.palette[i][1], png.palette[i][2]);
  const auto width = static_cast<std::int32_t>(png.width);
  const std::uint8_t* top = inPlace ? raw.get() + 1 : samples.get();
  ForRowBlocks(width, static_cast<std::int32_t>(png.height), sink.threads(),
               [&](std::int32_t first, std::int32_t end) {
                 for (std::int32_t y = first; y < end; ++y) {
                   const std::uint8_t* row = top + rowStride * static_cast<std::size_t>(y);
                   if (sink.colour()) PlaneRow(row, conversion, width, PlaneOut(sink, y));
                   else GrayRow(row, conversion, width, sink.GrayRow(y));
                 }
               });
  return FastDecode::Decoded;
}

}  // namespace imgseek
