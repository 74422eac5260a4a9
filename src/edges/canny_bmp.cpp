#include "edges/canny_bmp.h"

#include <cstddef>
#include <memory>

#include "base/result_block.h"
#include "decode/decode_gray.h"
#include "edges/edge_pipeline.h"
#include "edges/encode_gray_bmp.h"

namespace imgseek {
namespace {

struct ResultBlockDeleter {
  void operator()(unsigned char* block) const noexcept { ReleaseResultBlock(block); }
};

}  // namespace

unsigned char* EdgeMapBmp(const ImageView& source, double threshold1, double threshold2,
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
                  EdgeTarget{file.get() + kGrayBmpPixelOffset, GrayBmpStride(source.width), true},
                  low, high);
  *fileLength = length;
  return file.release();
}

unsigned char* CannyBmp(const unsigned char* imageData, std::int32_t imageLength, double threshold1,
                        double threshold2, std::int32_t* outLength) {
  try {
    const Image source = DecodeGrayKeepingEmpty(imageData, imageLength);
    if (!source) return nullptr;
    std::int32_t length = 0;
    unsigned char* file = EdgeMapBmp(source.View(), threshold1, threshold2, &length);
    if (file != nullptr && outLength != nullptr) *outLength = length;
    return file;
  } catch (...) {
    // Working storage that could not be obtained: everything so far is already released.
    return nullptr;
  }
}

}  // namespace imgseek
