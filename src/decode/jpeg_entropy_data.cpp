/*
 * Moves the cursor that the Huffman and scan checks share past one JPEG segment, and past the
 * coded data too when the segment opens a scan.
 */
#include "decode/jpeg_entropy_data.h"

namespace imgseek {

void SkipEntropyData(EncodedBytes& in) {
  while (!in.AtEnd()) {
    if (in.At(in.pos) != 0xFF) {
      ++in.pos;
      continue;
    }
    std::int64_t next = in.pos + 1;
    while (in.At(next) == 0xFF && next < in.length) ++next;
    const unsigned byte = in.At(next);
    // Tested before the byte is used: At gives 0 past the end, which would pass for a stuffed byte
    // and leave in.pos at length + 1.
    if (next >= in.length) {
      in.pos = in.length;
      return;
    }
    if (byte == 0x00 || (byte >= 0xD0 && byte <= 0xD7)) {
      in.pos = next + 1;
      continue;
    }
    return;  // in.pos is at the 0xFF of the next marker
  }
}

void SkipSegment(EncodedBytes& in, unsigned marker) {
  const std::int64_t segmentStart = in.pos;
  const unsigned segmentLength = in.Get16Be();
  in.pos = segmentStart;
  // Skip clamps to the end of the file, so an overlong length ends the caller's walk.
  in.Skip(segmentLength < 2 ? 2 : segmentLength);
  if (marker == 0xDA) SkipEntropyData(in);  // start of scan
}

}  // namespace imgseek
