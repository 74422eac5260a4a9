// JPEG files from libjpeg-turbo's encoder with a chosen sequence of scans, for fixtures that
// stb_image_write cannot make: progressive files and sequential files of several scans.
#pragma once

#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

// One scan: the components it holds (indices into the frame), its band of coefficients in
// zig-zag order (0..0 is DC) and its successive-approximation bit positions.
struct JpegScan {
  std::vector<int> components;
  int ss = 0, se = 63, ah = 0, al = 0;
};

// `channels` 1 (grey) or 3 (RGB, stored as YCbCr with 2 x 2 subsampled chroma). An empty
// `scans` gives libjpeg's default progression (10 scans in colour, 6 in grey); a script whose
// scans all run 0..63 without successive approximation gives a sequential file.
Bytes EncodeJpegScans(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                      const std::vector<JpegScan>& scans);

// The longest progression libjpeg writes: for every component a DC scan at each bit position
// from 10 down to 0, then every AC coefficient alone at each bit position from 10 down to 0
// (11 + 63 x 11 = 704 scans a component).
std::vector<JpegScan> EverySingleBitScan(int components);

}  // namespace imgseek::test
