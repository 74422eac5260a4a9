// Encoders for the formats that the shared test support does not write, so that the Windows
// fixtures cover every format the decoder accepts.
#pragma once

#include <cstdint>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

// GIF with a 256-level grey palette; each frame is a full-size grey image. LZW codes stay
// 9 bits wide because a clear code goes out every 100 pixels.
Bytes EncodeGifGray(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height);

// Photoshop PSD, 8-bit RGB, uncompressed planes.
Bytes EncodePsdRgb(const std::vector<std::uint8_t>& rgb, int width, int height);

// Softimage PIC, one uncompressed RGB packet.
Bytes EncodePicRgb(const std::vector<std::uint8_t>& rgb, int width, int height);

// Radiance HDR (RGBE) of linear RGB values, through stb_image_write.
Bytes EncodeHdr(const std::vector<float>& rgb, int width, int height);

}  // namespace imgseek::test
