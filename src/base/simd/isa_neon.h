// NEON traits: four 32-bit lanes, eight 16-bit ones and two doubles, for the kernel bodies
// written over traits (match/kernels/match_kernels_impl.h, decode/reduce_row4_impl.h,
// edges/edge_rows_impl.h). Included only by the NEON units of aarch64 builds.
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

  // Whole-vector loads of any bytes, bitwise operations and 32-bit comparisons: the decoder's
  // and the edges' rows (decode/reduce_row4_impl.h, edges/edge_rows_impl.h).
  static Vec LoadFrom(const void* p) {
    return vreinterpretq_s32_u8(vld1q_u8(static_cast<const std::uint8_t*>(p)));
  }
  static Vec And(Vec a, Vec b) { return vandq_s32(a, b); }
  static Vec Or(Vec a, Vec b) { return vorrq_s32(a, b); }
  static Vec AndNot(Vec a, Vec b) { return vbicq_s32(b, a); }  // b without a's bits
  template <int n>
  static Vec ShiftRight(Vec v) {
    return vreinterpretq_s32_u32(vshrq_n_u32(vreinterpretq_u32_s32(v), n));
  }
  static Vec GreaterThan(Vec a, Vec b) { return vreinterpretq_s32_u32(vcgtq_s32(a, b)); }
  static bool AllSet(Vec mask) { return vminvq_u32(vreinterpretq_u32_s32(mask)) == 0xFFFFFFFFu; }
  // The x86 16-bit pair multiply-add: both products of each lane's halves, widened, then summed
  // pairwise (wrapping as x86 wraps, for two products of -32768 only).
  static Vec MultiplyAdd(Vec a, Vec b) {
    const int16x8_t x = vreinterpretq_s16_s32(a), y = vreinterpretq_s16_s32(b);
    return vpaddq_s32(vmull_s16(vget_low_s16(x), vget_low_s16(y)), vmull_high_s16(x, y));
  }
  // The lanes as floats times `scale`, truncated back to integers.
  static Vec ScaleTruncated(Vec v, float scale) {
    return vcvtq_s32_f32(vmulq_f32(vcvtq_f32_s32(v), vdupq_n_f32(scale)));
  }
  // The low byte of each lane of a, then of b: 2 kLanes bytes (and so lanes of 0 .. 255).
  static void StoreLowBytes(std::uint8_t* out, Vec a, Vec b) {
    const uint16x8_t words =
        vcombine_u16(vmovn_u32(vreinterpretq_u32_s32(a)), vmovn_u32(vreinterpretq_u32_s32(b)));
    vst1_u8(out, vmovn_u16(words));
  }
  static void StoreBytes(std::uint8_t* out, Vec a, Vec b) { StoreLowBytes(out, a, b); }
  // The 16-bit halves of each lane shifted right (logical).
  template <int n>
  static Vec ShiftRightHalves(Vec v) {
    return vreinterpretq_s32_u16(vshrq_n_u16(vreinterpretq_u16_s32(v), n));
  }

  // 16-bit lanes, twice as many, for the edges' rows.
  using Vec16 = int16x8_t;
  static constexpr int kLanes16 = 8;
  static Vec16 Load16(const void* p) { return vld1q_s16(static_cast<const std::int16_t*>(p)); }
  static void Store16(void* p, Vec16 v) { vst1q_s16(static_cast<std::int16_t*>(p), v); }
  // kLanes16 bytes, zero-extended.
  static Vec16 LoadWidened(const std::uint8_t* p) {
    return vreinterpretq_s16_u16(vmovl_u8(vld1_u8(p)));
  }
  static Vec16 Set16(std::int16_t v) { return vdupq_n_s16(v); }
  static Vec16 Add16(Vec16 a, Vec16 b) { return vaddq_s16(a, b); }
  static Vec16 Sub16(Vec16 a, Vec16 b) { return vsubq_s16(a, b); }
  template <int n>
  static Vec16 ShiftLeft16(Vec16 v) {
    return vshlq_n_s16(v, n);
  }
  static Vec16 Max16(Vec16 a, Vec16 b) { return vmaxq_s16(a, b); }
  static Vec16 Abs16(Vec16 v) { return vabsq_s16(v); }
  static Vec16 MulLow16(Vec16 a, Vec16 b) { return vmulq_s16(a, b); }
  // The high halves of the unsigned 32-bit products.
  static Vec16 MulHighUnsigned16(Vec16 a, Vec16 b) {
    const uint16x8_t x = vreinterpretq_u16_s16(a), y = vreinterpretq_u16_s16(b);
    return vreinterpretq_s16_u16(vshrn_high_n_u32(
        vshrn_n_u32(vmull_u16(vget_low_u16(x), vget_low_u16(y)), 16), vmull_high_u16(x, y), 16));
  }
  static Vec16 GreaterThan16(Vec16 a, Vec16 b) { return vreinterpretq_s16_u16(vcgtq_s16(a, b)); }
  static Vec16 And16(Vec16 a, Vec16 b) { return vandq_s16(a, b); }
  static Vec16 Or16(Vec16 a, Vec16 b) { return vorrq_s16(a, b); }
  static Vec16 AndNot16(Vec16 a, Vec16 b) { return vbicq_s16(b, a); }
  // 32-bit lanes of the pairs (a[i], b[i]) for the low and the high half of the 16-bit lanes,
  // in their order: MultiplyAdd's operands, and (with a = b) masks widened to 32 bits.
  static Vec PairsLow(Vec16 a, Vec16 b) { return vreinterpretq_s32_s16(vzip1q_s16(a, b)); }
  static Vec PairsHigh(Vec16 a, Vec16 b) { return vreinterpretq_s32_s16(vzip2q_s16(a, b)); }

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
  static VecD Select(VecD mask, VecD a, VecD b) {
    return vbslq_f64(vreinterpretq_u64_f64(mask), a, b);
  }
};

}  // namespace
}  // namespace imgseek
