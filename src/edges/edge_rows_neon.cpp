// The NEON edge rows of aarch64 builds: the SSE2 rows' integer steps lane for lane, with NEON's
// widening multiplies where SSE2 has pair multiply-adds.
#include <arm_neon.h>

#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/edge_rows_scalar.h"

namespace imgseek {
namespace {

// The 5 x 5 kernel is split into a column pass and a row pass, each weighted 2 4 5 4 2 and summing
// to 17, hence the division by 17 x 17 = 289. A flat area of 100 gives column sums of 1,700, then
// t = 10,200 and S = 20,400 + 8,500 = 28,900, and so 100 again.
void SmoothRowNeon(const std::uint8_t* const rows[5], std::int32_t width, std::uint16_t* columnSums,
                   std::uint8_t* out) {
  // Below five columns the output range 2 .. W-3 is empty.
  if (width < 5) return;
  // Vertical 2 4 5 4 2 first, widening multiply-adds of bytes: at most 17 x 255 = 4,335, a
  // 16-bit lane.
  const uint8x8_t k2 = vdup_n_u8(2), k4 = vdup_n_u8(4), k5 = vdup_n_u8(5);
  std::int32_t x = 0;
  // Sums are needed for every column from 0 to W-1, because the row pass reads two columns to
  // either side of each pixel it writes.
  for (; x + 8 <= width; x += 8) {
    uint16x8_t s = vmull_u8(vld1_u8(rows[2] + x), k5);
    s = vmlal_u8(s, vld1_u8(rows[0] + x), k2);
    s = vmlal_u8(s, vld1_u8(rows[1] + x), k4);
    s = vmlal_u8(s, vld1_u8(rows[3] + x), k4);
    s = vmlal_u8(s, vld1_u8(rows[4] + x), k2);
    vst1q_u16(columnSums + x, s);
  }
  // The scalar tail must finish the sums before the row pass starts, since that pass reads up to
  // the last column.
  SmoothColumnsFrom(rows, x, width, columnSums);

  // Horizontal: t = (v-2 + v+2) + 2 (v-1 + v+1) <= 6 x 4,335 = 26,010 in 16 bits, then
  // S = 2 t + 5 v0 <= 73,695 in 32, and DivideBy289's one single-precision product, truncated.
  const float32x4_t scale = vdupq_n_f32(kInverse289);
  x = 2;
  // The furthest read is v + 2 over eight lanes, column x + 9, so x + 10 <= width keeps it inside
  // the sums. At W = 20 the blocks start at 2 and 10 and end at column 17 = W-3, leaving the tail
  // nothing.
  for (; x + 10 <= width; x += 8) {
    const std::uint16_t* v = columnSums + x;
    const uint16x8_t outer = vaddq_u16(vld1q_u16(v - 2), vld1q_u16(v + 2));
    const uint16x8_t inner = vaddq_u16(vld1q_u16(v - 1), vld1q_u16(v + 1));
    const uint16x8_t t = vaddq_u16(outer, vshlq_n_u16(inner, 1));
    const uint16x8_t c = vld1q_u16(v);
    // 2 t alone would still fit 16 bits (52,020), but adding 5 v0 can pass 65,535, so both
    // products are widened.
    const uint32x4_t sLo = vmlal_n_u16(vmull_n_u16(vget_low_u16(t), 2), vget_low_u16(c), 5);
    const uint32x4_t sHi = vmlal_high_n_u16(vmull_high_n_u16(t, 2), c, 5);
    const uint32x4_t qLo = vcvtq_u32_f32(vmulq_f32(vcvtq_f32_u32(sLo), scale));
    const uint32x4_t qHi = vcvtq_u32_f32(vmulq_f32(vcvtq_f32_u32(sHi), scale));
    // Quotients are at most 255: the narrowing moves drop only zero bits.
    vst1_u8(out + x, vmovn_u16(vcombine_u16(vmovn_u32(qLo), vmovn_u32(qHi))));
  }
  SmoothPixelsFrom(columnSums, x, width - 2, out);
}

// Bytes widened to signed 16-bit lanes.
inline int16x8_t WidenLow(uint8x16_t v) { return vreinterpretq_s16_u16(vmovl_u8(vget_low_u8(v))); }
inline int16x8_t WidenHigh(uint8x16_t v) { return vreinterpretq_s16_u16(vmovl_high_u8(v)); }

void GradientRowNeon(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                     std::int32_t width, std::int16_t* gx, std::int16_t* gy, std::int32_t* squared) {
  std::int32_t x = 1;
  // The right-hand loads end at column x + 16, which may be at most W-1. At W = 34 the blocks
  // start at 1 and 17 and cover 1 .. 32, exactly the interior.
  for (; x + 16 <= width - 1; x += 16) {  // 16 columns: three 16-byte loads a row
    const uint8x16_t u[3] = {vld1q_u8(up + x - 1), vld1q_u8(up + x), vld1q_u8(up + x + 1)};
    const uint8x16_t c[2] = {vld1q_u8(centre + x - 1), vld1q_u8(centre + x + 1)};
    const uint8x16_t d[3] = {vld1q_u8(down + x - 1), vld1q_u8(down + x), vld1q_u8(down + x + 1)};
    for (int half = 0; half < 2; ++half) {
      auto widen = [half](uint8x16_t v) { return half ? WidenHigh(v) : WidenLow(v); };
      const int16x8_t uL = widen(u[0]), uC = widen(u[1]), uR = widen(u[2]);
      const int16x8_t cL = widen(c[0]), cR = widen(c[1]);
      const int16x8_t dL = widen(d[0]), dC = widen(d[1]), dR = widen(d[2]);
      const int16x8_t left = vaddq_s16(vaddq_s16(uL, dL), vshlq_n_s16(cL, 1));
      const int16x8_t right = vaddq_s16(vaddq_s16(uR, dR), vshlq_n_s16(cR, 1));
      // Each side sums to at most 4 x 255 = 1,020, so both differences stay within -1,020 ..
      // 1,020. gx is positive where the image brightens to the right, gy where it brightens
      // downwards.
      const int16x8_t h = vsubq_s16(right, left);
      const int16x8_t v = vaddq_s16(vaddq_s16(vsubq_s16(dL, uL), vsubq_s16(dR, uR)),
                                    vshlq_n_s16(vsubq_s16(dC, uC), 1));
      const std::int32_t i = x + 8 * half;
      vst1q_s16(gx + i, h);
      vst1q_s16(gy + i, v);
      // gx^2 + gy^2 <= 2,080,800 in each 32-bit lane.
      vst1q_s32(squared + i, vmlal_s16(vmull_s16(vget_low_s16(h), vget_low_s16(h)), vget_low_s16(v), vget_low_s16(v)));
      vst1q_s32(squared + i + 4, vmlal_high_s16(vmull_high_s16(h, h), v, v));
    }
  }
  GradientPixelsFrom(up, centre, down, x, width - 1, gx, gy, squared);
}

// The lane of whichever mask is set (they exclude one another and one always is).
inline int32x4_t Select4(uint32x4_t mH, uint32x4_t mV, uint32x4_t mD, uint32x4_t mA, int32x4_t h,
                         int32x4_t v, int32x4_t d, int32x4_t a) {
  // A clear mask turns its candidate into 0, so the OR passes on just the one selected. Two set
  // masks would blend two magnitudes into a meaningless number.
  const uint32x4_t pick = vorrq_u32(vorrq_u32(vandq_u32(mH, vreinterpretq_u32_s32(h)), vandq_u32(mV, vreinterpretq_u32_s32(v))),
                                    vorrq_u32(vandq_u32(mD, vreinterpretq_u32_s32(d)), vandq_u32(mA, vreinterpretq_u32_s32(a))));
  return vreinterpretq_s32_u32(pick);
}

// 16-bit masks widened to 32-bit ones (a set lane stays all ones).
inline uint32x4_t MaskLow(uint16x8_t m) { return vreinterpretq_u32_s32(vmovl_s16(vget_low_s16(vreinterpretq_s16_u16(m)))); }
inline uint32x4_t MaskHigh(uint16x8_t m) { return vreinterpretq_u32_s32(vmovl_high_s16(vreinterpretq_s16_u16(m))); }

// The lanes where SteeperThanSector(a, b) holds: 32 d - 13 b > floor(16701 b / 2^16), d = max(a - 2b, 0).
inline uint16x8_t Steeper(int16x8_t a, int16x8_t b) {
  // The test is a > (1 + sqrt 2) b in integers, the slope of 67.5 degrees. For a = 29, b = 12: d =
  // 5 and 160 - 156 = 4 > 3, so it holds; for a = 12, b = 5: 64 - 65 = -1, so it does not. The
  // clamp at 0 prevents wrapping: a = 1, b = 513 would otherwise give 32 x -1,025 = -32,800, which
  // becomes positive in 16 bits. With d at most 1,020, 32 d is at most 32,640 and fits.
  const int16x8_t d = vmaxq_s16(vsubq_s16(a, vaddq_s16(b, b)), vdupq_n_s16(0));
  const uint16x8_t ub = vreinterpretq_u16_s16(b), k16701 = vdupq_n_u16(16701);
  const uint16x8_t high = vshrn_high_n_u32(vshrn_n_u32(vmull_u16(vget_low_u16(ub), vget_low_u16(k16701)), 16),
                                           vmull_high_u16(ub, k16701), 16);
  return vcgtq_s16(vsubq_s16(vshlq_n_s16(d, 5), vmulq_n_s16(b, 13)), vreinterpretq_s16_u16(high));
}

// Works on eight columns at a time: drops blocks wholly below low, picks each pixel's gradient
// direction, compares it with its two neighbours that way, then writes classes, edges and seeds.
void ClassifyRowNeon(const std::int16_t* gx, const std::int16_t* gy, const std::int32_t* above,
                     const std::int32_t* centre, const std::int32_t* below, std::int32_t width,
                     SquaredThresholds thresholds, std::uint8_t* classes, std::uint8_t* edges,
                     std::int32_t rowStart, std::vector<std::int32_t>& seeds) {
  if (width <= 0) return;
  // The outer columns are never edges, which lets the later walk step to neighbours without a
  // column test.
  classes[0] = EdgeNone, edges[0] = 0;
  classes[width - 1] = EdgeNone, edges[width - 1] = 0;
  const int32x4_t low = vdupq_n_s32(thresholds.lowSquared), high = vdupq_n_s32(thresholds.highSquared);
  const int16x8_t zero = vdupq_n_s16(0);
  std::int32_t x = 1;
  for (; x + 8 <= width - 1; x += 8) {
    const int32x4_t c0 = vld1q_s32(centre + x), c1 = vld1q_s32(centre + x + 4);
    const uint32x4_t below0 = vcgtq_s32(low, c0), below1 = vcgtq_s32(low, c1);
    // Each lane is all ones or zero, so the smallest lane of the AND is nonzero only when all
    // eight pixels are below low.
    if (vminvq_u32(vandq_u32(below0, below1)) != 0) {  // the common case: all eight below low
      // The zeros must be stored even here, because the pipeline allocates its class map
      // uninitialised.
      vst1_u8(classes + x, vdup_n_u8(0));
      vst1_u8(edges + x, vdup_n_u8(0));
      continue;
    }
    const int16x8_t g1 = vld1q_s16(gx + x), g2 = vld1q_s16(gy + x);
    const int16x8_t a = vabsq_s16(g1), b = vabsq_s16(g2);
    const uint16x8_t mH = Steeper(a, b), mV = Steeper(b, a);
    const uint16x8_t sameSign = vorrq_u16(vandq_u16(vcgtq_s16(g1, zero), vcgtq_s16(g2, zero)),
                                          vandq_u16(vcltq_s16(g1, zero), vcltq_s16(g2, zero)));
    const uint16x8_t straight = vorrq_u16(mH, mV);
    // Rows run downwards, so equal signs mean a gradient along the line from upper left to lower
    // right.
    const uint16x8_t mD = vbicq_u16(sameSign, straight);
    // Takes everything left over, a zero gradient included, so that exactly one mask is set as
    // Select4 requires.
    const uint16x8_t mA = vmvnq_u16(vorrq_u16(straight, sameSign));

    uint32x4_t weak[2], strong[2];
    for (int half = 0; half < 2; ++half) {
      const std::int32_t i = x + 4 * half;
      const int32x4_t c = half ? c1 : c0;
      auto widen = [half](uint16x8_t m) { return half ? MaskHigh(m) : MaskLow(m); };
      const uint32x4_t h4 = widen(mH), v4 = widen(mV), d4 = widen(mD), a4 = widen(mA);
      // first and second are the neighbours on opposite sides of the pixel along its gradient,
      // read from the same offsets in the row above, its own row or the row below.
      const int32x4_t first = Select4(h4, v4, d4, a4, vld1q_s32(centre + i - 1), vld1q_s32(above + i),
                                      vld1q_s32(above + i - 1), vld1q_s32(above + i + 1));
      const int32x4_t second = Select4(h4, v4, d4, a4, vld1q_s32(centre + i + 1), vld1q_s32(below + i),
                                       vld1q_s32(below + i + 1), vld1q_s32(below + i - 1));
      // Only a strictly greater neighbour suppresses, so ties survive: 900 between 900 and 400
      // stays, and both pixels of an equal pair can be kept.
      const uint32x4_t fail = vorrq_u32(vorrq_u32(vcgtq_s32(first, c), vcgtq_s32(second, c)),
                                        half ? below1 : below0);
      const uint32x4_t underHigh = vcgtq_s32(high, c);
      // Weak means lowSquared <= c < highSquared, and strong starts at highSquared itself. With
      // 2,500 and 10,000, a c of 2,500 is weak and 10,000 is strong.
      weak[half] = vbicq_u32(underHigh, fail);
      strong[half] = vmvnq_u32(vorrq_u32(fail, underHigh));
    }
    const uint8x8_t weak8 = vmovn_u16(vcombine_u16(vmovn_u32(weak[0]), vmovn_u32(weak[1])));
    const uint8x8_t strong8 = vmovn_u16(vcombine_u16(vmovn_u32(strong[0]), vmovn_u32(strong[1])));
    // Strong pixels are stored as EdgeNone: they are already marked and seeded, so the walk must
    // not push them again.
    vst1_u8(classes + x, vand_u8(weak8, vdup_n_u8(EdgeWeak)));
    vst1_u8(edges + x, strong8);
    // One byte a column, 0xFF where strong: the lowest set byte is the leftmost strong pixel.
    for (std::uint64_t bits = vget_lane_u64(vreinterpret_u64_u8(strong8), 0); bits != 0;) {
      // With lanes 2 and 5 set, the lowest set bit is 16, giving lane 2; clearing that byte leaves
      // lane 5 for the next turn. For rowStart 1,000 and x = 9 the seeds are 1,011 and 1,014.
      const int lane = __builtin_ctzll(bits) / 8;
      seeds.push_back(rowStart + x + lane);
      bits &= ~(std::uint64_t{0xFF} << (8 * lane));
    }
  }
  // Finishes the columns up to W-2 that do not fill a block of eight, appending after the vector
  // seeds so the row's seeds stay in column order.
  ClassifyPixelsFrom(gx, gy, above, centre, below, x, width - 1, thresholds, classes, edges, rowStart, seeds);
}

}  // namespace

const EdgeRowKernels& NeonEdgeRows() {
  // Initialised once and never changed, so stripe workers on several threads can share the
  // reference.
  static const EdgeRowKernels table = {"neon", SmoothRowNeon, GradientRowNeon, ClassifyRowNeon};
  return table;
}

}  // namespace imgseek
