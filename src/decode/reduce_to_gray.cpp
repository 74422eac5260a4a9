/*
 * Turns colour rows into packed grey rows, either in one parallel pass or range by range on
 * request. Both ways take the weights and the row kernel from the layout once and then call that
 * kernel for each row, so their bytes agree.
 */
#include "decode/reduce_to_gray.h"

#include <algorithm>

#include "base/parallel_for.h"
#include "base/thread_team.h"
#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

// Weights go by byte position, so blue-first layouts swap the outer two. Each set adds up to 256:
// a white pixel gives 255 * 256 >> 8 = 255.
constexpr GrayWeights WeightsOf(ColourLayout layout) {
  return layout == ColourLayout::Rgb || layout == ColourLayout::Rgba ? GrayWeights{77, 150, 29}
                                                                     : GrayWeights{29, 150, 77};
}

ReduceRow4Fn RowOf(ColourLayout layout) {
  const ReduceRowKernels& rows = ActiveReduceRows();
  return BytesPerPixel(layout) == 4 ? rows.row4 : rows.row3;
}

// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kPixelsPerThread = 65536;

}  // namespace

Image ReduceToGray(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, ColourLayout layout, std::int32_t threads) {
  Image gray = Image::Unfilled(width, height);
  const GrayWeights weights = WeightsOf(layout);
  const ReduceRow4Fn row = RowOf(layout);
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  // For 1920 x 1080, 2,073,600 / 65,536 allows at most 31 threads; below 65,536 pixels the
  // quotient is 0 and is raised to 1.
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kPixelsPerThread, height})));
  std::uint8_t* out = gray.data();
  // Blocks of rows, a few per thread so that a late thread leaves little to the others.
  // Nothing here allocates or throws.
  const std::int32_t blocks = std::min<std::int32_t>(height, 4 * team);
  auto reduceBlock = [&](std::int32_t b, std::int32_t) {
    // Each block ends where the next starts, so no row is missed or done twice: 10 rows in 4
    // blocks start at 0, 2, 5 and 7. The product is 64-bit because height * b could overflow 32
    // bits.
    const std::int32_t first =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * b / blocks);
    const std::int32_t end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (b + 1) / blocks);
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* source = top + static_cast<std::ptrdiff_t>(y) * stride;
      std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * width;
      row(source, width, weights, target);
    }
  };
  ParallelFor(blocks, team, reduceBlock);
  return gray;
}

GrayRowsOnDemand::GrayRowsOnDemand(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                                   std::ptrdiff_t stride, ColourLayout layout)
    : RowsOnDemand(height), gray_(Image::Unfilled(width, height)), top_(top), stride_(stride),
      weights_(WeightsOf(layout)), row_(RowOf(layout)) {}

// Writes only rows first to end - 1, each from its own source row, so disjoint ranges share no
// output bytes.
void GrayRowsOnDemand::MakeRows(std::int32_t first, std::int32_t end) noexcept {
  const std::int32_t width = gray_.width();
  for (std::int32_t y = first; y < end; ++y)
    row_(top_ + static_cast<std::ptrdiff_t>(y) * stride_, width, weights_,
         gray_.data() + static_cast<std::ptrdiff_t>(y) * width);
}

}  // namespace imgseek
