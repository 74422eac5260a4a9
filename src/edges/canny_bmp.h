// The edge-map flow behind GetCannyBmp.
#pragma once

#include <cstdint>

#include "base/image.h"

namespace imgseek {

// The edge map of decoded pixels as a grey BMP file in a result block (length at fileLength),
// thresholds taken in either order; null when the block cannot be allocated. Throws
// std::bad_alloc when working storage cannot be had (the block is then released).
unsigned char* EdgeMapBmp(const ImageView& source, double threshold1, double threshold2,
                          std::int32_t* fileLength);

// Decodes the image, finds its Canny edges and returns them as a grey BMP file in a result
// block, storing its length at outLength (when given); null on any failure.
unsigned char* CannyBmp(const unsigned char* imageData, std::int32_t imageLength, double threshold1,
                        double threshold2, std::int32_t* outLength);

}  // namespace imgseek
