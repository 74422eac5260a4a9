#include "edges/canny_bmp.h"

#include <cstring>
#include <new>

#include "decode/decode_gray.h"
#include "edges/detect_edges.h"
#include "edges/encode_gray_bmp.h"
#include "edges/gray_image.h"
#include "edges/smooth_gaussian.h"

namespace imgseek {

unsigned char* CannyBmp(const unsigned char* imageData, std::int32_t imageLength, double threshold1,
                        double threshold2, std::int32_t* outLength) {
  try {
    GrayImage source;
    {
      DecodedImage decoded = DecodeGray(imageData, imageLength);
      if (!decoded.pixels) return nullptr;
      source = GrayImage(decoded.width, decoded.height);
      if (!source.pixels.empty())
        std::memcpy(source.pixels.data(), decoded.pixels.get(), source.pixels.size());
    }  // the decoder's buffer goes before anything else is created
    GrayImage smoothed(source.width, source.height);
    GrayImage edges(source.width, source.height);
    SmoothGaussian(source, smoothed);
    // NaN in either threshold fails both comparisons: low and high both take threshold1.
    const double low = threshold2 < threshold1 ? threshold2 : threshold1;
    const double high = threshold1 < threshold2 ? threshold2 : threshold1;
    DetectEdges(smoothed, edges, low, high);
    std::int32_t length = 0;
    unsigned char* file = EncodeGrayBmp(edges, &length);
    if (file != nullptr && outLength != nullptr) *outLength = length;
    return file;  // edges, smoothed and source are released here, in that order
  } catch (...) {
    // Working storage that could not be obtained: everything so far is already released.
    return nullptr;
  }
}

}  // namespace imgseek
