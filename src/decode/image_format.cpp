#include "decode/image_format.h"

#include <cstring>

#include "decode/encoded_bytes.h"

namespace imgseek {
namespace {

bool StartsWith(const unsigned char* data, std::int32_t length, std::int32_t at, const char* text) {
  const std::int32_t n = static_cast<std::int32_t>(std::strlen(text));
  return length - at >= n && std::memcmp(data + at, text, n) == 0;
}

// stb_image's TGA test: a colour-map type of 0 or 1 and a consistent image type, non-zero
// dimensions and a supported pixel size.
bool LooksLikeTga(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  in.Get8();
  const unsigned colourMapType = in.Get8();
  if (colourMapType > 1) return false;
  const unsigned imageType = in.Get8();
  if (colourMapType == 1) {
    if (imageType != 1 && imageType != 9) return false;
    in.Skip(4);
    const unsigned entryBits = in.Get8();
    if (entryBits != 8 && entryBits != 15 && entryBits != 16 && entryBits != 24 && entryBits != 32)
      return false;
    in.Skip(4);
  } else {
    if (imageType != 2 && imageType != 3 && imageType != 10 && imageType != 11) return false;
    in.Skip(9);
  }
  if (in.Get16Le() < 1 || in.Get16Le() < 1) return false;
  const unsigned bits = in.Get8();
  if (colourMapType == 1 && bits != 8 && bits != 16) return false;
  return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

bool LooksLikeJpeg(const unsigned char* data, std::int32_t length) {
  // The start-of-image marker, after any number of 0xFF fill bytes.
  if (length < 2 || data[0] != 0xFF) return false;
  std::int32_t i = 1;
  while (i < length && data[i] == 0xFF) ++i;
  return i < length && data[i] == 0xD8;
}

}  // namespace

ImageFormat SniffImageFormat(const unsigned char* data, std::int32_t length) {
  // Same order as stb_image's loader; the signatures are disjoint, and none of them leaves a
  // 0 or 1 in the second byte that the TGA test needs.
  if (StartsWith(data, length, 0, "\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (StartsWith(data, length, 0, "BM")) return ImageFormat::Bmp;
  if (StartsWith(data, length, 0, "GIF87a") || StartsWith(data, length, 0, "GIF89a"))
    return ImageFormat::Gif;
  if (StartsWith(data, length, 0, "8BPS")) return ImageFormat::Psd;
  if (StartsWith(data, length, 0, "\x53\x80\xF6\x34") && StartsWith(data, length, 88, "PICT"))
    return ImageFormat::Pic;
  if (LooksLikeJpeg(data, length)) return ImageFormat::Jpeg;
  if (StartsWith(data, length, 0, "P5") || StartsWith(data, length, 0, "P6"))
    return ImageFormat::Pnm;
  if (StartsWith(data, length, 0, "#?RADIANCE\n") || StartsWith(data, length, 0, "#?RGBE\n"))
    return ImageFormat::Hdr;
  if (LooksLikeTga(data, length)) return ImageFormat::Tga;
  return ImageFormat::Unknown;
}

}  // namespace imgseek
