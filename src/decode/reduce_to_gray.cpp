#include "decode/reduce_to_gray.h"

#include <omp.h>

#include <algorithm>

#include "base/thread_team.h"
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

constexpr GrayWeights WeightsOf(ColourLayout layout) {
  return layout == ColourLayout::Rgb || layout == ColourLayout::Rgba ? GrayWeights{77, 150, 29}
                                                                     : GrayWeights{29, 150, 77};
}

// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kPixelsPerThread = 65536;

}  // namespace

Image ReduceToGray(const std::uint8_t* top, std::int32_t width, std::int32_t height, std::ptrdiff_t stride,
                   ColourLayout layout, std::int32_t threads) {
  Image gray(width, height);
  const GrayWeights weights = WeightsOf(layout);
  const bool fourBytes = BytesPerPixel(layout) == 4;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kPixelsPerThread, height})));
  std::uint8_t* out = gray.data();
  // Nothing in the loop allocates or throws.
#pragma omp parallel for num_threads(team) schedule(static)
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * width;
    if (fourBytes)
      ReduceRow4(row, width, weights, target);
    else
      ReduceRowFrom(row, 3, 0, width, weights, target);
  }
  return gray;
}

}  // namespace imgseek
