// Pieces of a JPEG segment walk: which markers stand alone, and where a scan's entropy-coded
// data ends, found the way stb_image 2.27 finds the next segment after a scan it decoded
// without fault.
#pragma once

#include "decode/encoded_bytes.h"

namespace imgseek {

// Markers without a length or contents: start of image, TEM and the restart markers.
inline bool IsStandaloneJpegMarker(unsigned marker) {
  return marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// Skips entropy-coded data from in.pos: a 0xFF byte followed by 0x00 (a stuffed byte), by more
// 0xFF fill bytes or by a restart marker belongs to the data; any other marker ends it. Leaves
// in.pos at that marker's first 0xFF, or at the end of the file.
void SkipEntropyData(EncodedBytes& in);

// Skips the segment of `marker` whose length field starts at in.pos (the length counts its own
// two bytes; a length below 2 counts as 2), and after a scan header the scan's entropy-coded data.
void SkipSegment(EncodedBytes& in, unsigned marker);

}  // namespace imgseek
