// Binary PGM (P5) and PPM (P6), 8 and 16 bits, straight to grey or planes, the rows shared out
// to the team. The header is read as stbi__pnm_info reads it. stb_image copies 16-bit samples
// into its buffer as they lie in the file and the library reads them as native 16-bit values
// (DecodePnm16Gray, DecodeColourWithin), keeping the upper byte: on the little-endian
// processors it runs on, the second byte of each sample in the file.
#include <cstring>

#include "decode/encoded_bytes.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/row_blocks.h"
#include "decode/formats/three_byte_rows.h"
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

constexpr std::int64_t kMaxSide = std::int64_t{1} << 24;

bool IsSpace(unsigned c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(unsigned c) { return c >= '0' && c <= '9'; }

// stbi__pnm_skip_whitespace: blanks, and comments from '#' to the end of their line.
void SkipWhitespace(EncodedBytes& in, unsigned& c) {
  for (;;) {
    while (!in.AtEnd() && IsSpace(c)) c = in.Get8();
    if (in.AtEnd() || c != '#') break;
    while (!in.AtEnd() && c != '\n' && c != '\r') c = in.Get8();
  }
}

// stbi__pnm_getinteger, whose int wraps (the decoder is built with -fwrapv).
std::int32_t GetInteger(EncodedBytes& in, unsigned& c) {
  std::uint32_t value = 0;
  while (!in.AtEnd() && IsDigit(c)) {
    value = value * 10 + (c - '0');
    c = in.Get8();
  }
  return static_cast<std::int32_t>(value);
}

struct PnmHeader {
  std::int32_t width = 0, height = 0;
  int channels = 1;
  int sampleBytes = 1;
  std::int64_t firstRow = 0;
};

bool ReadPnmHeader(const unsigned char* data, std::int32_t length, PnmHeader& h) {
  EncodedBytes in(data, length);
  const unsigned p = in.Get8(), t = in.Get8();
  if (p != 'P' || (t != '5' && t != '6')) return false;
  h.channels = t == '6' ? 3 : 1;
  unsigned c = in.Get8();
  SkipWhitespace(in, c);
  const std::int32_t width = GetInteger(in, c);
  SkipWhitespace(in, c);
  const std::int32_t height = GetInteger(in, c);
  SkipWhitespace(in, c);
  const std::int32_t maxValue = GetInteger(in, c);
  if (maxValue > 65535) return false;
  h.sampleBytes = maxValue > 255 ? 2 : 1;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  h.width = width;
  h.height = height;
  h.firstRow = in.pos;
  const std::int64_t bytes = std::int64_t{width} * height * h.channels * h.sampleBytes;
  // stb_image reads the samples in one piece, or none when they run past the end of the file.
  return bytes <= 0x7fffffff && h.firstRow + bytes <= length;
}

unsigned Upper(const unsigned char* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v >> 8;
}

void GrayRow(const unsigned char* in, const PnmHeader& h, std::uint8_t* out) {
  const std::int32_t w = h.width;
  if (h.sampleBytes == 1) {
    if (h.channels == 1) std::memcpy(out, in, static_cast<std::size_t>(w));
    else ReduceRow3(in, w, GrayWeights{77, 150, 29}, out);
    return;
  }
  for (std::int32_t x = 0; x < w; ++x) {
    if (h.channels == 1) {
      out[x] = static_cast<std::uint8_t>(Upper(in + 2 * x));
    } else {
      // The 16-bit luminance of the native samples, then its upper byte.
      std::uint16_t s[3];
      std::memcpy(s, in + 6 * x, 6);
      out[x] = static_cast<std::uint8_t>(((77u * s[0] + 150u * s[1] + 29u * s[2]) >> 8) >> 8);
    }
  }
}

void PlaneRow(const unsigned char* in, const PnmHeader& h, const PlaneRowOut& out) {
  const int step = h.channels * h.sampleBytes;
  const int colourStep = h.channels == 3 ? h.sampleBytes : 0;
  for (std::int32_t x = 0; x < h.width; ++x) {
    const unsigned char* p = in + static_cast<std::ptrdiff_t>(x) * step;
    if (h.sampleBytes == 1) out.Put(x, p[0], p[colourStep], p[2 * colourStep], 255);
    else out.Put(x, Upper(p), Upper(p + colourStep), Upper(p + 2 * colourStep), 255);
  }
}

}  // namespace

FastDecode DecodePnmFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  PnmHeader h;
  if (!ReadPnmHeader(data, length, h)) return FastDecode::NotTaken;
  if (!sink.Allocate(h.width, h.height, h.channels)) return FastDecode::OutOfMemory;
  const std::int64_t stride = std::int64_t{h.width} * h.channels * h.sampleBytes;
  const bool copied = !sink.colour() && h.channels == 1 && h.sampleBytes == 1;
  ForRowBlocks(
      h.width, h.height, sink.threads(),
      [&](std::int32_t first, std::int32_t end) {
        for (std::int32_t y = first; y < end; ++y) {
          const unsigned char* in = data + h.firstRow + stride * y;
          if (sink.colour()) PlaneRow(in, h, PlaneOut(sink, y));
          else GrayRow(in, h, sink.GrayRow(y));
        }
      },
      copied ? kCopiedPixelsPerThread : kConvertedPixelsPerThread);
  return FastDecode::Decoded;
}

}  // namespace imgseek
