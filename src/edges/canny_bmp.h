// The edge-map flow behind GetCannyBmp.
#pragma once

#include <cstdint>

namespace imgseek {

// Decodes the image, finds its Canny edges and returns them as a grey BMP file in a result
// block, storing its length at outLength (when given); null on any failure.
unsigned char* CannyBmp(const unsigned char* imageData, std::int32_t imageLength, double threshold1,
                        double threshold2, std::int32_t* outLength);

}  // namespace imgseek
