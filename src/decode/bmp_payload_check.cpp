#include "decode/encoded_bytes.h"
#include "decode/payload_checks.h"

namespace imgseek {

bool BmpCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height) {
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
  // stb_image reads the field as a signed int and refuses only 1, 2 (RLE) and 4 and above:
  // a "negative" compression decodes as raw pixels, so it must hold them too.
  const auto signedCompression = static_cast<std::int32_t>(compression);
  if (signedCompression == 1 || signedCompression == 2 || signedCompression >= 4) return true;
  const std::int64_t rowBytes = (width * bitsPerPixel + 7) / 8;
  return rowBytes * height <= length;
}

}  // namespace imgseek
