// JPEG files of every layout stb_image reads, from libjpeg-turbo's encoder: grey, YCbCr with
// any sampling factors, RGB, CMYK and YCCK (the last three with Adobe markers), restart
// intervals, progressive scans and optimised Huffman tables.
#pragma once

#include <cstdint>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

enum class JpegColour { Gray, YCbCr, Rgb, Cmyk, Ycck };

struct JpegVariant {
  JpegColour colour = JpegColour::YCbCr;
  // Sampling factors of each component (h, v); the rest 1 x 1.
  int h[4] = {2, 1, 1, 1};
  int v[4] = {2, 1, 1, 1};
  int restartMcus = 0;  // a restart marker every that many MCUs; 0: none
  bool progressive = false;
  bool optimised = false;  // Huffman tables fitted to the image rather than the standard ones
  bool jfif = true;        // the JFIF APP0 marker (written where libjpeg writes one)
  int quality = 90;
};

// The channels a variant's pixels have: 1 (grey), 3 (RGB for YCbCr and RGB), 4 (CMYK).
int JpegInputChannels(JpegColour colour);

// `pixels` holds width x height pixels of JpegInputChannels(variant.colour) bytes.
Bytes EncodeJpegVariant(const std::vector<std::uint8_t>& pixels, int width, int height,
                        const JpegVariant& variant);

}  // namespace imgseek::test
