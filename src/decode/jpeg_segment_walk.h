// The JPEG segment walk that the checks run before stb_image 2.27 sees a file, finding the
// segments as the decoder does, so that each check sees the segments the decoder would read.
#pragma once

#include <cstdint>

#include "decode/encoded_bytes.h"
#include "decode/jpeg_entropy_data.h"

namespace imgseek {

// Calls visit(marker, in) for every segment with a length up to the end of the image, with
// in.pos at the segment's length field; the visitor leaves in.pos after the segment (SkipSegment
// does so) and returns false to end the walk with false. Between segments the decoder skips
// stray bytes up to a 0xFF, then any fill bytes; standalone markers and a stuffed 0x00 carry no
// segment. True when the walk reaches the end of the image (EOI) or of the file.
template <class Visit>
bool WalkJpegSegments(const unsigned char* data, std::int32_t length, Visit visit) {
  EncodedBytes in(data, length);
  while (!in.AtEnd()) {
    while (!in.AtEnd() && in.At(in.pos) != 0xFF) ++in.pos;
    while (!in.AtEnd() && in.At(in.pos) == 0xFF) ++in.pos;
    if (in.AtEnd()) break;
    const unsigned marker = in.Get8();
    if (marker == 0xD9) break;  // EOI
    if (IsStandaloneJpegMarker(marker) || marker == 0x00) continue;
    if (!visit(marker, in)) return false;
  }
  return true;
}

}  // namespace imgseek
