#include "decode/split_channels.h"

#include <algorithm>

#include "base/parallel_for.h"
#include "base/thread_team.h"

namespace imgseek {
namespace {

// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kPixelsPerThread = 65536;

// One row, the pixel size known to the compiler.
template <int Bytes>
void SplitRow(const std::uint8_t* row, std::int32_t width, const int* offsets, int count,
              std::uint8_t* const* out) {
  for (int k = 0; k < count; ++k) {
    const std::uint8_t* in = row + offsets[k];
    std::uint8_t* o = out[k];
    for (std::int32_t x = 0; x < width; ++x) o[x] = in[static_cast<std::ptrdiff_t>(x) * Bytes];
  }
}

}  // namespace

void SplitChannels(const std::uint8_t* top, std::int32_t width, std::int32_t height,
                   std::ptrdiff_t stride, int bytesPerPixel, const int* offsets, int count,
                   Image* planes, std::int32_t threads) {
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kPixelsPerThread, height})));
  // Blocks of rows, a few per thread so that a late thread leaves little to the others; each
  // row is read once for all planes while it is in the cache.
  const std::int32_t blocks = std::max(1, std::min<std::int32_t>(height, 4 * team));
  auto splitBlock = [&](std::int32_t b, std::int32_t) {
    const std::int32_t first =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * b / blocks);
    const std::int32_t end =
        static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (b + 1) / blocks);
    for (std::int32_t y = first; y < end; ++y) {
      std::uint8_t* out[4] = {};
      for (int k = 0; k < count; ++k)
        out[k] = planes[k].data() + static_cast<std::ptrdiff_t>(y) * width;
      const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * stride;
      if (bytesPerPixel == 4) SplitRow<4>(row, width, offsets, count, out);
      else SplitRow<3>(row, width, offsets, count, out);
    }
  };
  ParallelFor(blocks, team, splitBlock);
}

}  // namespace imgseek
