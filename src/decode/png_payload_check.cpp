#include "decode/encoded_bytes.h"
#include "decode/payload_checks.h"

namespace imgseek {

bool PngIdatChunksFit(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  in.Skip(8);  // the signature
  while (in.Remaining() >= 8) {
    const std::uint32_t size = in.Get32Be();
    const std::uint32_t type = in.Get32Be();
    if (type == 0x49454E44u) return true;  // IEND
    // stb_image asks its allocator for a claimed IDAT before it reads it; a chunk longer than
    // what follows can only fail to read, after a block of the claimed size was sought (which
    // 32- and 64-bit builds, with their different limits, answer differently).
    if (type == 0x49444154u && static_cast<std::int64_t>(size) > in.Remaining()) return false;
    in.Skip(static_cast<std::int64_t>(size) + 4);  // data and CRC
  }
  return true;
}

}  // namespace imgseek
