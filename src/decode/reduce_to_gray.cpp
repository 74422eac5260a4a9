#include "decode/reduce_to_gray.h"

#include <emmintrin.h>

#include <algorithm>

#include "base/parallel_for.h"
#include "base/thread_team.h"

namespace imgseek {
namespace {

// Weights of the first, second and third colour byte of a pixel.
struct Weights {
  std::int32_t first, second, third;
};

constexpr Weights WeightsOf(ColourLayout layout) {
  return layout == ColourLayout::Rgb || layout == ColourLayout::Rgba ? Weights{77, 150, 29}
                                                                     : Weights{29, 150, 77};
}

// Four-byte pixels: bytes 0 and 2 of each pixel as 16-bit lanes meet (first, third), bytes 1
// and 3 meet (second, 0) in one multiply-add each; 77 + 150 + 29 = 256, so each pixel's sum
// stays below 2^16 and the shift by 8 leaves a byte.
void ReduceRow4(const std::uint8_t* in, std::int32_t width, Weights w, std::uint8_t* out) {
  const __m128i evenMask = _mm_set1_epi32(0x00FF00FF);
  const __m128i evenWeights = _mm_set1_epi32(w.first | w.third << 16);
  const __m128i oddWeights = _mm_set1_epi32(w.second);
  auto four = [&](const std::uint8_t* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i even = _mm_and_si128(v, evenMask), odd = _mm_srli_epi16(v, 8);
    const __m128i sum = _mm_add_epi32(_mm_madd_epi16(even, evenWeights), _mm_madd_epi16(odd, oddWeights));
    return _mm_srli_epi32(sum, 8);
  };
  std::int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const std::uint8_t* p = in + 4 * x;
    const __m128i low = _mm_packs_epi32(four(p), four(p + 16));
    const __m128i high = _mm_packs_epi32(four(p + 32), four(p + 48));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(low, high));
  }
  for (; x < width; ++x) {
    const std::uint8_t* p = in + 4 * x;
    out[x] = static_cast<std::uint8_t>((w.first * p[0] + w.second * p[1] + w.third * p[2]) >> 8);
  }
}

void ReduceRow3(const std::uint8_t* in, std::int32_t width, Weights w, std::uint8_t* out) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint8_t* p = in + 3 * x;
    out[x] = static_cast<std::uint8_t>((w.first * p[0] + w.second * p[1] + w.third * p[2]) >> 8);
  }
}

// A thread costs a wake-up of some microseconds: at least 64K pixels each.
constexpr std::int64_t kPixelsPerThread = 65536;

}  // namespace

Image ReduceToGray(const std::uint8_t* top, std::int32_t width, std::int32_t height, std::ptrdiff_t stride,
                   ColourLayout layout, std::int32_t threads) {
  Image gray(width, height);
  const Weights weights = WeightsOf(layout);
  const bool fourBytes = BytesPerPixel(layout) == 4;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;
  const int team = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({TeamSize(threads), pixels / kPixelsPerThread, height})));
  std::uint8_t* out = gray.data();
  // Blocks of rows, a few per thread so that a late thread leaves little to the others.
  // Nothing here allocates or throws.
  const std::int32_t blocks = std::min<std::int32_t>(height, 4 * team);
  auto reduceBlock = [&](std::int32_t b, std::int32_t) {
    const std::int32_t first = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * b / blocks);
    const std::int32_t end = static_cast<std::int32_t>(static_cast<std::int64_t>(height) * (b + 1) / blocks);
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * stride;
      std::uint8_t* target = out + static_cast<std::ptrdiff_t>(y) * width;
      if (fourBytes)
        ReduceRow4(row, width, weights, target);
      else
        ReduceRow3(row, width, weights, target);
    }
  };
  ParallelFor(blocks, team, reduceBlock);
  return gray;
}

}  // namespace imgseek
