#include "decode/hdr_run_check.h"

#include "decode/decode_limits.h"
#include "decode/encoded_bytes.h"
#include "decode/hdr_header.h"

namespace imgseek {

bool HdrSideOutsideInt(const unsigned char* data, std::int32_t length) {
  HdrHeader header;
  return ReadHdrHeader(data, length, header) && header.sideOutsideInt;
}

bool HdrDataIsComplete(const unsigned char* data, std::int32_t length) {
  HdrHeader header;
  if (!ReadHdrHeader(data, length, header)) return true;  // not for this decoder, or refused
  const std::int64_t width = header.width, height = header.height;
  if (width <= 0 || height <= 0) return true;  // the decoder refuses it by size
  const std::int64_t pixels = width * height;
  EncodedBytes in(data, length);
  in.pos = header.dataStart;

  // Flat RGBE is 4 bytes a pixel. (The decoder reads flat data as plain quadruples, so the
  // pre-1991 run-length form, which it does not know, would decode to noise anyway.)
  if (width < 8 || width >= 32768) return in.Remaining() >= 4 * pixels;
  for (std::int64_t row = 0; row < height; ++row) {
    const std::int64_t rowStart = in.pos;
    const unsigned c1 = in.Get8(), c2 = in.Get8(), high = in.Get8();
    if (c1 != 2 || c2 != 2 || (high & 0x80) != 0) {
      // Not a run-length row: the decoder starts over and reads the whole image flat from
      // here, which ends. A valid file holds the rows left, 4 bytes a pixel; the decoder then
      // repeats the last of them over as many pixels as the run-length rows had. The first
      // pixel is taken apart from the row's marker bytes, so one whole pixel must follow it.
      in.pos = rowStart;
      const std::int64_t held = in.Remaining() / 4;
      if (held < 2) return false;
      return held >= width * (height - row) || (row > 0 && pixels <= PixelsWithoutProportion);
    }
    const auto rowWidth = static_cast<std::int64_t>(high << 8 | in.Get8());
    if (rowWidth != width) return true;  // the decoder refuses it
    for (int channel = 0; channel < 4; ++channel) {
      std::int64_t filled = 0;
      while (filled < width) {
        if (in.AtEnd()) return false;  // every further count reads as 0
        unsigned count = in.Get8();
        if (count > 128) {
          count -= 128;
          if (in.AtEnd()) return false;
          in.Get8();
        } else {
          if (count == 0) return false;             // a run that fills nothing
          if (count > width - filled) return true;  // the decoder refuses it
          if (in.Remaining() < count) return false;
          in.Skip(count);
        }
        if (count > width - filled) return true;  // the decoder refuses it
        filled += count;
      }
    }
  }
  return true;
}

}  // namespace imgseek
