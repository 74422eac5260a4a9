#include "edges/canny_bmp.h"

#include <cstddef>
#include <memory>

#include "api/result_block.h"
#include "decode/decode_gray.h"
#include "edges/edge_pipeline.h"
#include "edges/encode_gray_bmp.h"
#include "edges/gray_image.h"

namespace imgseek {
namespace {

struct ResultBlockDeleter {
  void operator()(unsigned char* block) const noexcept { ReleaseResultBlock(block); }
};

}  // namespace

unsigned char* EdgeMapBmp(const GrayImage& source, double threshold1, double threshold2,
                          std::int32_t* fileLength) {
  // NaN in either threshold fails both comparisons: low and high both take threshold1.
  const double low = threshold2 < threshold1 ? threshold2 : threshold1;
  const double high = threshold1 < threshold2 ? threshold2 : threshold1;
  std::int32_t length = 0;
  std::unique_ptr<unsigned char, ResultBlockDeleter> file(
      AllocateGrayBmp(source.width, source.height, &length));
  if (!file) return nullptr;
  // The edge rows go straight into the file, bottom row first; smoothing happens row by row on
  // the way, so neither a smoothed image nor an edge image is ever materialised.
  RunEdgePipeline(source, /*smoothFirst=*/true,
                  EdgeTarget{file.get() + kGrayBmpPixelOffset, GrayBmpStride(source.width), true}, low, high);
  *fileLength = length;
  return file.release();
}

unsigned char* CannyBmp(const unsigned char* imageData, std::int32_t imageLength, double threshold1,
                        double threshold2, std::int32_t* outLength) {
  try {
    GrayImage source;
    {
      DecodedImage decoded = DecodeGray(imageData, imageLength);
      if (!decoded.pixels) return nullptr;
      const std::size_t n = static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height);
      source.width = decoded.width;
      source.height = decoded.height;
      source.pixels.assign(decoded.pixels.get(), decoded.pixels.get() + n);  // one pass, no zero fill
    }  // the decoder's buffer goes before anything else is created
    std::int32_t length = 0;
    unsigned char* file = EdgeMapBmp(source, threshold1, threshold2, &length);
    if (file != nullptr && outLength != nullptr) *outLength = length;
    return file;
  } catch (...) {
    // Working storage that could not be obtained: everything so far is already released.
    return nullptr;
  }
}

}  // namespace imgseek
