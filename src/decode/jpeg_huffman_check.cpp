#include "decode/jpeg_huffman_check.h"

#include "decode/encoded_bytes.h"
#include "decode/jpeg_entropy_data.h"
#include "decode/jpeg_segment_walk.h"

namespace imgseek {
namespace {

constexpr unsigned kDht = 0xC4;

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
  return WalkJpegSegments(data, length, [](unsigned marker, EncodedBytes& in) {
    // The decoder goes on after a DHT segment from where its tables ended, not by its length.
    if (marker == kDht) return TablesFit(in);
    SkipSegment(in, marker);
    return true;
  });
}

}  // namespace imgseek
