// Radiance HDR straight to grey or planes, read as stbi__hdr_load reads it and converted with
// the values stb_image's own conversion gives (HdrLevels), without its float image (16 bytes a
// pixel for colour) and its pow() for every channel of every pixel: a 200-byte file may claim 4
// million pixels, which took stb_image 0.13 s in grey, 0.24 s and 83 MB in colour (now 11 ms
// and 17 MB for the grey and both colour decodes). Flat files, run-length rows, and
// stb_image's habit of starting over flat at the first row that is not run-length, repeating
// the last pixel it could read once the file ends. The rows are read on one thread.
#include <algorithm>
#include <climits>
#include <vector>

#include "decode/encoded_bytes.h"
#include "decode/formats/fast_decode.h"
#include "decode/formats/hdr_levels.h"
#include "decode/hdr_header.h"

namespace imgseek {
namespace {

// Where the pixels are: run-length rows only, or flat from `flatStart` to the end of the image.
struct HdrData {
  std::int64_t flatStart = -1;
  std::int64_t flatPixels = 0;  // whole pixels the file holds from there
};

// The walk of stbi__hdr_load over the scanlines, writing nothing. False wherever the decoder
// would refuse the file, spin, read past the end within a run, or read a pixel it never
// filled: such files are left to it.
bool WalkScanlines(const unsigned char* data, std::int32_t length, const HdrHeader& header,
                   HdrData& out) {
  const std::int64_t width = header.width, pixels = width * header.height;
  EncodedBytes in(data, length);
  in.pos = header.dataStart;
  if (width < 8 || width >= 32768) {
    out.flatStart = in.pos;
    out.flatPixels = in.Remaining() / 4;
    return out.flatPixels >= pixels;
  }
  for (std::int32_t row = 0; row < header.height; ++row) {
    const std::int64_t rowStart = in.pos;
    const unsigned c1 = in.Get8(), c2 = in.Get8(), high = in.Get8();
    if (c1 != 2 || c2 != 2 || (high & 0x80) != 0) {
      // The first pixel is these bytes; the rest of the image is read flat after them.
      out.flatStart = rowStart;
      out.flatPixels = (length - rowStart) / 4;
      return out.flatPixels >= 2;
    }
    if ((high << 8 | in.Get8()) != width) return false;
    for (int channel = 0; channel < 4; ++channel) {
      for (std::int64_t filled = 0; filled < width;) {
        if (in.Remaining() < 2) return false;
        unsigned count = in.Get8();
        if (count > 128) {
          count -= 128;
          in.Get8();
        } else {
          if (count == 0 || in.Remaining() < count) return false;
          in.Skip(count);
        }
        if (count > width - filled) return false;
        filled += count;
      }
    }
  }
  return true;
}

// Writes one pixel's values, looked up for its exponent.
class Converter {
 public:
  explicit Converter(PixelSink& sink) : sink_(sink) {}

  // Pixels [first, end) of row y from RGBE quadruples; false when the decoder ran out of memory.
  bool Row(std::int32_t y, std::int32_t first, std::int32_t end, const std::uint8_t* rgbe,
           std::ptrdiff_t step) {
    if (!sink_.colour()) {
      std::uint8_t* gray = sink_.GrayRow(y);
      for (std::int32_t x = first; x < end; ++x, rgbe += step) {
        const std::uint8_t* level = Levels(rgbe[3]);
        if (level == nullptr) return false;
        gray[x] = level[rgbe[0] + rgbe[1] + rgbe[2]];
      }
      return true;
    }
    const PlaneRowOut out = PlaneOut(sink_, y);
    for (std::int32_t x = first; x < end; ++x, rgbe += step) {
      const std::uint8_t* level = Levels(rgbe[3]);
      if (level == nullptr) return false;
      out.Put(x, level[rgbe[0]], level[rgbe[1]], level[rgbe[2]], 255);
    }
    return true;
  }

 private:
  const std::uint8_t* Levels(unsigned exponent) {
    if (exponent != exponent_) {
      level_ = HdrLevels(sink_.colour(), exponent, spare_);
      exponent_ = level_ != nullptr ? exponent : 256;
    }
    return level_;
  }

  PixelSink& sink_;
  unsigned exponent_ = 256;  // the exponent whose values `level_` holds (256: none yet)
  const std::uint8_t* level_ = nullptr;
  std::uint8_t spare_[kHdrGreyLevels];  // for values learnt while another thread learns them
};

// Flat from `d.flatStart`: pixel p is the quadruple at 4p while the file holds one, then the
// last one held, repeated.
bool DecodeFlat(const unsigned char* data, const HdrData& d, PixelSink& sink, Converter& convert) {
  const std::int32_t width = sink.width();
  const std::uint8_t* first = data + d.flatStart;
  const std::uint8_t* last = first + 4 * (d.flatPixels - 1);
  std::int64_t p = 0;
  for (std::int32_t y = 0; y < sink.height(); ++y, p += width) {
    const auto held =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(d.flatPixels - p, 0, width));
    if (held > 0 && !convert.Row(y, 0, held, first + 4 * p, 4)) return false;
    if (held == width) continue;
    // Every later pixel is the last one: convert it once and copy it.
    if (!convert.Row(y, held, held + 1, last, 0)) return false;
    if (!sink.colour()) {
      std::uint8_t* gray = sink.GrayRow(y);
      std::fill(gray + held + 1, gray + width, gray[held]);
      continue;
    }
    for (int k = 0; k < 4; ++k)
      if (std::uint8_t* plane = sink.PlaneRow(k, y))
        std::fill(plane + held + 1, plane + width, plane[held]);
  }
  return true;
}

bool DecodeRunLength(const unsigned char* data, std::int32_t length, const HdrHeader& header,
                     Converter& convert) {
  const std::int32_t width = header.width;
  std::vector<std::uint8_t> scanline(static_cast<std::size_t>(width) * 4);
  EncodedBytes in(data, length);
  in.pos = header.dataStart + 4;
  for (std::int32_t y = 0; y < header.height; ++y, in.Skip(4)) {
    for (int channel = 0; channel < 4; ++channel) {
      for (std::int32_t i = 0; i < width;) {
        unsigned count = in.Get8();
        if (count > 128) {
          const auto value = static_cast<std::uint8_t>(in.Get8());
          for (count -= 128; count > 0; --count)
            scanline[4 * static_cast<std::size_t>(i++) + channel] = value;
        } else {
          for (; count > 0; --count)
            scanline[4 * static_cast<std::size_t>(i++) + channel] =
                static_cast<std::uint8_t>(in.Get8());
        }
      }
    }
    if (!convert.Row(y, 0, width, scanline.data(), 4)) return false;
  }
  return true;
}

}  // namespace

FastDecode DecodeHdrFast(const unsigned char* data, std::int32_t length, PixelSink& sink) {
  HdrHeader header;
  if (!ReadHdrHeader(data, length, header)) return FastDecode::NotTaken;
  // The decoder's float image: width x height x channels asked for x 4 bytes within an int.
  const std::int64_t floats =
      static_cast<std::int64_t>(header.width) * header.height * (sink.colour() ? 4 : 1);
  if (header.width <= 0 || header.height <= 0 || floats > INT_MAX / 4) return FastDecode::NotTaken;
  HdrData layout;
  if (!WalkScanlines(data, length, header, layout)) return FastDecode::NotTaken;
  if (!sink.Allocate(header.width, header.height, 3)) return FastDecode::OutOfMemory;
  Converter convert(sink);
  const bool done = layout.flatStart >= 0 ? DecodeFlat(data, layout, sink, convert)
                                          : DecodeRunLength(data, length, header, convert);
  return done ? FastDecode::Decoded : FastDecode::OutOfMemory;
}

}  // namespace imgseek
