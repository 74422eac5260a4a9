#include "decode/reduce_to_gray.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "base/parallel_for.h"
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

Image ReduceToGray(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, ColourLayout layout, std::int32_t threads) {
  // Every byte is written below: no zeroing, which calloc does on one thread over a reused
  // block (8 MB a 4K picture). One byte more, as Image keeps, so an empty image is no null.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  auto* block = static_cast<std::uint8_t*>(std::malloc(bytes + 1));
  if (block == nullptr) throw std::bad_alloc();
  block[bytes] = 0;
  Image gray = Image::Adopt(block, width, height);
  const GrayWeights weights = WeightsOf(layout);
  const ReduceRowKernels& rows = ActiveReduceRows();
  const ReduceRow4Fn row = BytesPerPixel(layout) == 4 ? rows.row4 : rows.row3;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kPixelsPerThread, height})));
  std::uint8_t* out = gray.data();
  // Blocks of rows, a few per thread so that a late thread leaves little to the others.
  // Nothing here allocates or throws.
  const std::int32_t blocks = std::min<std::int32_t>(height, 4 * team);
  auto reduceBlock = [&](std::int32_t b, std::int32_t) {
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

}  // namespace imgseek
