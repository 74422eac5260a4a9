// Four-byte pixels to grey, 16 a step with NEON.
#include <arm_neon.h>

#include "decode/reduce_rows.h"

namespace imgseek {
namespace {

// A de-interleaving load gives each colour byte of 16 pixels a vector of its own; widening
// multiplies by weights below 256 and their sum (at most 255 x 256 = 65,280) stay in 16-bit
// lanes, and the narrowing shift by 8 leaves the byte.
void ReduceRow4Neon(const std::uint8_t* in, std::int32_t width, GrayWeights w, std::uint8_t* out) {
  const uint8x8_t first = vdup_n_u8(static_cast<std::uint8_t>(w.first));
  const uint8x8_t second = vdup_n_u8(static_cast<std::uint8_t>(w.second));
  const uint8x8_t third = vdup_n_u8(static_cast<std::uint8_t>(w.third));
  std::int32_t x = 0;
  for (; x + 16 <= width; x += 16) {
    const uint8x16x4_t p = vld4q_u8(in + 4 * x);
    uint16x8_t low = vmull_u8(vget_low_u8(p.val[0]), first);
    low = vmlal_u8(low, vget_low_u8(p.val[1]), second);
    low = vmlal_u8(low, vget_low_u8(p.val[2]), third);
    uint16x8_t high = vmull_u8(vget_high_u8(p.val[0]), first);
    high = vmlal_u8(high, vget_high_u8(p.val[1]), second);
    high = vmlal_u8(high, vget_high_u8(p.val[2]), third);
    vst1q_u8(out + x, vcombine_u8(vshrn_n_u16(low, 8), vshrn_n_u16(high, 8)));
  }
  ReduceRowFrom(in, 4, x, width, w, out);
}

}  // namespace

const ReduceRowKernels& NeonReduceRows() {
  static const ReduceRowKernels table = {"neon", ReduceRow4Neon};
  return table;
}

}  // namespace imgseek
