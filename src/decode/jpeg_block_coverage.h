// stb_image 2.27 allocates a JPEG's component planes from its frame header and, past the end of
// a scan's data, reads zero bits: a 141-byte file whose frame claims 11585 x 11585 pixels and
// whose one scan holds a byte decodes all 2 million blocks (0.7 s, 400 MB), and a file without
// any scan converts its empty planes just as well.
#pragma once

#include <cstdint>

namespace imgseek {

// True when some scan that decodes DC coefficients (a sequential scan, or a progressive one of
// band 0 sent first) holds at least one bit of entropy-coded data for each block of its
// components: every Huffman code takes a bit, and such a scan has a code for every block, so a
// valid file always has one. Also true for data without a frame the decoder takes (it fails on
// its own). Walks the segments as JpegScansAdvance does.
bool JpegScanDataCoversBlocks(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
