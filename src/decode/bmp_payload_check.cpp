#include "decode/encoded_bytes.h"
#include "decode/payload_checks.h"

namespace imgseek {

bool BmpCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width, std::int64_t height) {
  EncodedBytes in(data, length);
  in.Skip(14);
  const std::uint32_t headerSize = in.Get32Le();
  unsigned bitsPerPixel = 0;
  std::uint32_t compression = 0;
  if (headerSize == 12) {
    in.Skip(6);  // 16-bit width and height, planes
    bitsPerPixel = in.Get16Le();
  } else {
    in.Skip(10);  // width, height, planes
    bitsPerPixel = in.Get16Le();
    compression = in.Get32Le();
  }
  if (compression != 0 && compression != 3) return true;  // not decoded by stb_image
  const std::int64_t rowBytes = (width * bitsPerPixel + 7) / 8;
  return rowBytes * height <= length;
}

}  // namespace imgseek
