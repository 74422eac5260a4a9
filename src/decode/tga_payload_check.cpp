#include "decode/encoded_bytes.h"
#include "decode/payload_checks.h"

namespace imgseek {

bool TgaCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height) {
  EncodedBytes in(data, length);
  const std::int64_t idLength = in.Get8();
  const bool indexed = in.Get8() != 0;
  const unsigned imageType = in.Get8();
  in.Skip(2);  // index of the first palette entry
  const std::int64_t paletteLength = in.Get16Le();
  const unsigned paletteBits = in.Get8();
  in.Skip(8);  // origin, width, height
  const unsigned bitsPerPixel = in.Get8();

  std::int64_t needed = 18 + idLength;
  if (indexed) {
    // The entries: 15- and 16-bit ones as 2 bytes, others as their whole bytes. (stb_image
    // also skips as many bytes as the first entry's index, which a valid file need not hold.)
    const std::int64_t entryBytes = paletteBits == 15 || paletteBits == 16 ? 2 : paletteBits / 8;
    needed += paletteLength * entryBytes;
  }
  const std::int64_t pixelBytes = (bitsPerPixel + 7) / 8;
  const std::int64_t pixels = width * height;
  if (imageType >= 8) {
    needed += (pixels + 127) / 128 * (1 + pixelBytes);
  } else {
    needed += pixels * pixelBytes;
  }
  return needed <= length;
}

}  // namespace imgseek
