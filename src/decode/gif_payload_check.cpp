#include "decode/decode_limits.h"
#include "decode/payload_checks.h"

namespace imgseek {
namespace {

// stb_image's code table holds 8,192 entries; a stream must clear it before it overflows.
constexpr std::int64_t kCodesPerTable = 8192;

// The fewest bits the i-th code after a clear code can take (i from 1): the code size starts
// at the minimum code size plus one and grows by a bit each time the table reaches a power of
// two, so it is at least floor(log2 i) bits, and never less than 1.
std::int64_t LeastCodeBits(std::int64_t i) {
  std::int64_t bits = 0;
  while ((i >>= 1) != 0) ++bits;
  return bits < 1 ? 1 : bits;
}

}  // namespace

std::int64_t GifPixelsWithin(std::int64_t bits) {
  // The i-th code after a clear names a string of at most i pixels (each code adds one to the
  // string of the one before). The most pixels per bit come from filling each table in turn.
  static const auto cycle = [] {
    struct Cycle {
      std::int64_t bits = 0, pixels = 0;
    } c;
    for (std::int64_t i = 1; i <= kCodesPerTable; ++i) c.bits += LeastCodeBits(i), c.pixels += i;
    return c;
  }();
  std::int64_t pixels = bits / cycle.bits * cycle.pixels;
  bits %= cycle.bits;
  for (std::int64_t i = 1; bits >= LeastCodeBits(i); ++i) {
    bits -= LeastCodeBits(i);
    pixels += i;
  }
  return pixels;
}

bool GifDataCanCoverCanvas(std::int32_t length, std::int64_t width, std::int64_t height) {
  // stb_image allocates and clears 9 bytes for every pixel of the canvas, whatever the frames
  // cover; beyond a few megapixels the frames' codes must be able to paint the whole canvas.
  const std::int64_t pixels = width * height;
  return pixels <= PixelsWithoutProportion || pixels <= GifPixelsWithin(std::int64_t{8} * length);
}

bool PicRunsInProportion(std::int32_t length, std::int64_t width, std::int64_t height) {
  const std::int64_t pixels = width * height;
  return pixels <= PixelsWithoutProportion || pixels <= MostPixelsPerByte * length;
}

}  // namespace imgseek
