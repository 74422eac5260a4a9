// Source rows as 16-bit pairs for the NEON table.
#include <arm_neon.h>

#include "match/kernels/correlation_rows.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

void PairRowNeon(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                 std::int32_t* pairs) {
  std::int32_t c = 0;
  // A step reads row[c .. c + 16], so it runs while c + 16 < available. The bytes at c and
  // c + 1, widened to 16 bits, are stored interleaved: entry c is then row[c] in the low half
  // and row[c + 1] in the high half (aarch64 is little-endian).
  for (; c + 16 < available && c + 16 <= count; c += 16) {
    const uint8x16_t low = vld1q_u8(row + c), high = vld1q_u8(row + c + 1);
    std::uint16_t* out = reinterpret_cast<std::uint16_t*>(pairs + c);
    vst2q_u16(out, (uint16x8x2_t{{vmovl_u8(vget_low_u8(low)), vmovl_u8(vget_low_u8(high))}}));
    vst2q_u16(out + 16, (uint16x8x2_t{{vmovl_high_u8(low), vmovl_high_u8(high)}}));
  }
  PairRowFrom(row, available, c, count, pairs);
}

}  // namespace imgseek
