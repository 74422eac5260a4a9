#include "decode/jpeg_huffman_check.h"

#include "decode/encoded_bytes.h"
#include "decode/jpeg_entropy_data.h"

namespace imgseek {
namespace {

constexpr unsigned kDht = 0xC4, kEoi = 0xD9;

// The tables of one DHT segment, read with the decoder's loop: it takes tables while the
// declared length lasts, also past the end of the file (where every byte reads as 0).
bool TablesFit(EncodedBytes& in) {
  std::int64_t left = static_cast<std::int64_t>(in.Get16Be()) - 2;
  while (left > 0) {
    const unsigned classAndId = in.Get8();
    if ((classAndId >> 4) > 1 || (classAndId & 15) > 3) return true;  // the decoder stops here
    unsigned codes = 0;
    for (int i = 0; i < 16; ++i) codes += in.Get8();
    if (codes > 256) return false;
    in.Skip(codes);
    left -= 17 + static_cast<std::int64_t>(codes);
    if (in.AtEnd()) return true;  // only zero-count tables remain
  }
  return true;
}

}  // namespace

bool JpegHuffmanTablesFit(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  while (!in.AtEnd()) {
    // Between segments the decoder skips stray bytes up to a 0xFF, then any fill bytes.
    while (!in.AtEnd() && in.At(in.pos) != 0xFF) ++in.pos;
    while (!in.AtEnd() && in.At(in.pos) == 0xFF) ++in.pos;
    if (in.AtEnd()) break;
    const unsigned marker = in.Get8();
    if (marker == kEoi) break;
    if (IsStandaloneJpegMarker(marker) || marker == 0x00) continue;
    if (marker == kDht) {
      if (!TablesFit(in)) return false;
      continue;
    }
    SkipSegment(in, marker);
  }
  return true;
}

}  // namespace imgseek
