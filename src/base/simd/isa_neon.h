// NEON traits of the search kernels (see match_kernels_impl.h); included by the NEON unit only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

namespace imgseek {
namespace {

struct Neon {
  using Vec = int32x4_t;
  static constexpr int kLanes = 4;
  static constexpr int kBytes = 16;
  static Vec Zero() { return vdupq_n_s32(0); }
  static Vec Set1(std::int32_t v) { return vdupq_n_s32(v); }
  static Vec Load(const std::int32_t* p) { return vld1q_s32(p); }
  static Vec Add(Vec a, Vec b) { return vaddq_s32(a, b); }
  static void Store(std::int32_t* p, Vec v) { vst1q_s32(p, v); }
  // Loads never fold into NEON arithmetic: nothing to keep apart.
  static void Pin(Vec&) {}
  static std::int64_t SumLanes(Vec v) { return vaddlvq_s32(v); }

  // NEON has no 16-bit pair multiply-add into 32-bit lanes. Its widening multiply-accumulate
  // keeps each 16-bit product in a 32-bit lane of its own instead: `low` holds the products of
  // the pairs of lanes 0 and 1 (low half and high half side by side), `high` those of lanes 2
  // and 3, and one pairwise add at the end gives the pair sums. Every partial sum is a part of
  // a non-negative lane total below 2^31, so the lanes hold them exactly.
  struct Acc {
    int32x4_t low, high;
  };
  static Acc AccZero() { return {vdupq_n_s32(0), vdupq_n_s32(0)}; }
  static Acc MulAcc(Acc acc, Vec pairs, Vec taps) {
    const int16x8_t p = vreinterpretq_s16_s32(pairs), t = vreinterpretq_s16_s32(taps);
    return {vmlal_s16(acc.low, vget_low_s16(p), vget_low_s16(t)), vmlal_high_s16(acc.high, p, t)};
  }
  static void StoreAcc(std::int32_t* p, Acc acc) { vst1q_s32(p, vpaddq_s32(acc.low, acc.high)); }

  // Byte products are at most 65,025, a 16-bit lane; each pairwise accumulate adds two of them
  // to a 32-bit lane, so a step adds four products a lane as on x86.
  using Bytes = uint8x16_t;
  static Bytes LoadBytes(const std::uint8_t* p) { return vld1q_u8(p); }
  static Vec AddByteProducts(Vec acc, Bytes s, Bytes t) {
    uint32x4_t a = vreinterpretq_u32_s32(acc);
    a = vpadalq_u16(a, vmull_u8(vget_low_u8(s), vget_low_u8(t)));
    a = vpadalq_u16(a, vmull_high_u8(s, t));
    return vreinterpretq_s32_u32(a);
  }

  // Masks are kept as doubles (all ones or zero bits), as on x86.
  using VecD = float64x2_t;
  static constexpr int kDoubleLanes = 2;
  static VecD LoadD(const double* p) { return vld1q_f64(p); }
  static void StoreD(double* p, VecD v) { vst1q_f64(p, v); }
  static VecD Set1D(double v) { return vdupq_n_f64(v); }
  static VecD AddD(VecD a, VecD b) { return vaddq_f64(a, b); }
  static VecD Sub(VecD a, VecD b) { return vsubq_f64(a, b); }
  static VecD Mul(VecD a, VecD b) { return vmulq_f64(a, b); }
  static VecD Div(VecD a, VecD b) { return vdivq_f64(a, b); }
  static VecD Sqrt(VecD a) { return vsqrtq_f64(a); }
  // int32 -> int64 -> double: exact, as every int32 is a double.
  static VecD Int32ToDouble(const std::int32_t* p) { return vcvtq_f64_s64(vmovl_s32(vld1_s32(p))); }
  static VecD Equal(VecD a, VecD b) { return vreinterpretq_f64_u64(vceqq_f64(a, b)); }
  static VecD LessOrEqual(VecD a, VecD b) { return vreinterpretq_f64_u64(vcleq_f64(a, b)); }
  // 0 in the lanes of `mask`, else x.
  static VecD ZeroWhere(VecD mask, VecD x) {
    return vreinterpretq_f64_u64(vbicq_u64(vreinterpretq_u64_f64(x), vreinterpretq_u64_f64(mask)));
  }
  // a in the lanes of `mask`, else b.
  static VecD Select(VecD mask, VecD a, VecD b) { return vbslq_f64(vreinterpretq_u64_f64(mask), a, b); }
};

}  // namespace
}  // namespace imgseek
