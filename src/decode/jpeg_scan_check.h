// stb_image 2.27 runs each scan of a JPEG over every block of the scan's components, whatever
// data the scan holds: a 10-byte scan header without data costs about as much as one full of
// data (at 16384 x 8192, 50 ms for a DC scan, 0.4 s for a band of 63 AC coefficients read from
// the zero bits it supplies past the data). A file of a few hundred bytes of repeated headers
// keeps a core busy for minutes, 100 kB of them for hours, and then decodes.
#pragma once

#include <cstdint>

namespace imgseek {

// True when every scan that the decoder would run adds to what the scans before it decoded:
// in a sequential file each component is in one scan at most; in a progressive file each scan
// takes every coefficient of its band, in each of its components, to a lower bit position (Al)
// than that coefficient's previous scan did. Valid files always do so: a progressive
// coefficient is sent first at some bit position of at most 13, then refined one bit at a
// time, so a component has at most 64 x 14 = 896 scans and a file at most 4 x 896. Walks the
// segments with WalkJpegSegments, as JpegHuffmanTablesFit does, with the decoder's reading of
// frame and scan headers.
bool JpegScansAdvance(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
