// The vector edge rows, written once over the instruction-set traits (base/simd/isa_*.h): each
// vector table's unit includes its traits and this body and instantiates EdgeRowsWith. A step
// takes Isa::kLanes16 columns in 16-bit lanes (and twice Isa::kLanes in 32-bit ones); the
// columns left over go to the column-at-a-time forms of edge_rows_scalar.h.
#pragma once

#include <cstdint>
#include <vector>

#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/edge_rows_scalar.h"

namespace imgseek {
namespace {

template <class Isa>
struct EdgeRowsWith {
  using Vec = typename Isa::Vec;
  using Vec16 = typename Isa::Vec16;
  static constexpr std::int32_t kStep = Isa::kLanes16;

  static void Smooth(const std::uint8_t* const rows[5], std::int32_t width,
                     std::uint16_t* columnSums, std::uint8_t* out) {
    if (width < 5) return;
    // Vertical 2 4 5 4 2 first: 2 t + 5 c with t = r0 + r4 + 2 (r1 + r3), at most
    // 17 x 255 = 4,335, a 16-bit lane.
    std::int32_t x = 0;
    for (; x + kStep <= width; x += kStep) {
      const Vec16 t =
          Isa::Add16(Isa::Add16(Isa::LoadWidened(rows[0] + x), Isa::LoadWidened(rows[4] + x)),
                     Isa::template ShiftLeft16<1>(
                         Isa::Add16(Isa::LoadWidened(rows[1] + x), Isa::LoadWidened(rows[3] + x))));
      const Vec16 c = Isa::LoadWidened(rows[2] + x);
      Isa::Store16(columnSums + x, Isa::Add16(Isa::template ShiftLeft16<1>(Isa::Add16(t, c)),
                                              Isa::Add16(Isa::template ShiftLeft16<1>(c), c)));
    }
    SmoothColumnsFrom(rows, x, width, columnSums);

    // Horizontal: t = (v-2 + v+2) + 2 (v-1 + v+1) <= 6 x 4,335 = 26,010 fits a signed 16-bit
    // lane, and one multiply-add of the pairs (t, v0) by (2, 5) gives S = 2 t + 5 v0 <= 73,695
    // in 32 bits; then DivideBy289's one single-precision product, truncated.
    const Vec weights = Isa::Set1((5 << 16) | 2);
    x = 2;
    // A step reads columnSums[x - 2 .. x + kStep + 1].
    for (; x + kStep + 2 <= width; x += kStep) {
      const std::uint16_t* v = columnSums + x;
      const Vec16 outer = Isa::Add16(Isa::Load16(v - 2), Isa::Load16(v + 2));
      const Vec16 inner = Isa::Add16(Isa::Load16(v - 1), Isa::Load16(v + 1));
      const Vec16 t = Isa::Add16(outer, Isa::template ShiftLeft16<1>(inner));
      const Vec16 c = Isa::Load16(v);
      const Vec low = Isa::MultiplyAdd(Isa::PairsLow(t, c), weights);
      const Vec high = Isa::MultiplyAdd(Isa::PairsHigh(t, c), weights);
      Isa::StoreLowBytes(out + x, Isa::ScaleTruncated(low, kInverse289),
                         Isa::ScaleTruncated(high, kInverse289));
    }
    SmoothPixelsFrom(columnSums, x, width - 2, out);
  }

  static void Gradient(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                       std::int32_t width, std::int16_t* gx, std::int16_t* gy,
                       std::int32_t* squared) {
    std::int32_t x = 1;
    // A step reads columns x - 1 .. x + kStep.
    for (; x + kStep <= width - 1; x += kStep) {
      const Vec16 uL = Isa::LoadWidened(up + x - 1), uC = Isa::LoadWidened(up + x),
                  uR = Isa::LoadWidened(up + x + 1);
      const Vec16 cL = Isa::LoadWidened(centre + x - 1), cR = Isa::LoadWidened(centre + x + 1);
      const Vec16 dL = Isa::LoadWidened(down + x - 1), dC = Isa::LoadWidened(down + x);
      const Vec16 dR = Isa::LoadWidened(down + x + 1);
      const Vec16 left = Isa::Add16(Isa::Add16(uL, dL), Isa::template ShiftLeft16<1>(cL));
      const Vec16 right = Isa::Add16(Isa::Add16(uR, dR), Isa::template ShiftLeft16<1>(cR));
      const Vec16 h = Isa::Sub16(right, left);
      const Vec16 v = Isa::Add16(Isa::Add16(Isa::Sub16(dL, uL), Isa::Sub16(dR, uR)),
                                 Isa::template ShiftLeft16<1>(Isa::Sub16(dC, uC)));
      Isa::Store16(gx + x, h);
      Isa::Store16(gy + x, v);
      // Pairs (gx, gy): one multiply-add gives gx^2 + gy^2 <= 2,080,800 in each 32-bit lane.
      const Vec low = Isa::PairsLow(h, v), high = Isa::PairsHigh(h, v);
      Isa::Store(squared + x, Isa::MultiplyAdd(low, low));
      Isa::Store(squared + x + Isa::kLanes, Isa::MultiplyAdd(high, high));
    }
    GradientPixelsFrom(up, centre, down, x, width - 1, gx, gy, squared);
  }

  // The lanes where SteeperThanSector(a, b) holds: 32 d - 13 b > floor(16701 b / 2^16), with
  // d = max(a - 2 b, 0).
  static Vec16 Steeper(Vec16 a, Vec16 b) {
    const Vec16 d = Isa::Max16(Isa::Sub16(a, Isa::Add16(b, b)), Isa::Set16(0));
    return Isa::GreaterThan16(
        Isa::Sub16(Isa::template ShiftLeft16<5>(d), Isa::MulLow16(b, Isa::Set16(13))),
        Isa::MulHighUnsigned16(b, Isa::Set16(16701)));
  }

  // The lane of whichever mask is set (they exclude one another and one always is).
  static Vec Select4(Vec mH, Vec mV, Vec mD, Vec mA, Vec h, Vec v, Vec d, Vec a) {
    return Isa::Or(Isa::Or(Isa::And(mH, h), Isa::And(mV, v)),
                   Isa::Or(Isa::And(mD, d), Isa::And(mA, a)));
  }

  static void Classify(const std::int16_t* gx, const std::int16_t* gy, const std::int32_t* above,
                       const std::int32_t* centre, const std::int32_t* below, std::int32_t width,
                       SquaredThresholds thresholds, std::uint8_t* classes, std::uint8_t* edges,
                       std::int32_t rowStart, std::vector<std::int32_t>& seeds) {
    if (width <= 0) return;
    classes[0] = EdgeNone, edges[0] = 0;
    classes[width - 1] = EdgeNone, edges[width - 1] = 0;
    const Vec zero = Isa::Set1(0), ones = Isa::Set1(-1);
    const Vec low = Isa::Set1(thresholds.lowSquared), high = Isa::Set1(thresholds.highSquared);
    const Vec16 zero16 = Isa::Set16(0), ones16 = Isa::Set16(-1);
    std::int32_t x = 1;
    // A step reads columns x - 1 .. x + kStep of the magnitudes.
    for (; x + kStep <= width - 1; x += kStep) {
      const Vec c0 = Isa::Load(centre + x), c1 = Isa::Load(centre + x + Isa::kLanes);
      const Vec below0 = Isa::GreaterThan(low, c0), below1 = Isa::GreaterThan(low, c1);
      if (Isa::AllSet(Isa::And(below0, below1))) {  // the common case: every column below low
        Isa::StoreLowBytes(classes + x, zero, zero);
        Isa::StoreLowBytes(edges + x, zero, zero);
        continue;
      }
      const Vec16 g1 = Isa::Load16(gx + x), g2 = Isa::Load16(gy + x);
      const Vec16 a = Isa::Abs16(g1), b = Isa::Abs16(g2);  // |g| <= 1,020
      const Vec16 mH = Steeper(a, b), mV = Steeper(b, a);
      const Vec16 sameSign =
          Isa::Or16(Isa::And16(Isa::GreaterThan16(g1, zero16), Isa::GreaterThan16(g2, zero16)),
                    Isa::And16(Isa::GreaterThan16(zero16, g1), Isa::GreaterThan16(zero16, g2)));
      const Vec16 straight = Isa::Or16(mH, mV);
      const Vec16 mD = Isa::AndNot16(straight, sameSign);
      const Vec16 mA = Isa::AndNot16(Isa::Or16(straight, sameSign), ones16);
      Vec weak[2], strong[2];
      for (int half = 0; half < 2; ++half) {
        const std::int32_t i = x + half * Isa::kLanes;
        const Vec c = half ? c1 : c0;
        // The 16-bit masks widened to 32 bits: each paired with itself.
        auto widen = [half](Vec16 m) { return half ? Isa::PairsHigh(m, m) : Isa::PairsLow(m, m); };
        const Vec h4 = widen(mH), v4 = widen(mV), d4 = widen(mD), a4 = widen(mA);
        const Vec first = Select4(h4, v4, d4, a4, Isa::Load(centre + i - 1), Isa::Load(above + i),
                                  Isa::Load(above + i - 1), Isa::Load(above + i + 1));
        const Vec second = Select4(h4, v4, d4, a4, Isa::Load(centre + i + 1), Isa::Load(below + i),
                                   Isa::Load(below + i + 1), Isa::Load(below + i - 1));
        const Vec fail = Isa::Or(Isa::Or(Isa::GreaterThan(first, c), Isa::GreaterThan(second, c)),
                                 half ? below1 : below0);
        const Vec underHigh = Isa::GreaterThan(high, c);
        weak[half] = Isa::AndNot(fail, underHigh);
        strong[half] = Isa::AndNot(Isa::Or(fail, underHigh), ones);
      }
      const Vec weakClass = Isa::Set1(EdgeWeak);
      Isa::StoreLowBytes(classes + x, Isa::And(weak[0], weakClass), Isa::And(weak[1], weakClass));
      Isa::StoreLowBytes(edges + x, strong[0], strong[1]);  // 255 where strong
      for (std::int32_t j = 0; j < kStep; ++j)
        if (edges[x + j] != 0) seeds.push_back(rowStart + x + j);
    }
    ClassifyPixelsFrom(gx, gy, above, centre, below, x, width - 1, thresholds, classes, edges,
                       rowStart, seeds);
  }
};

}  // namespace
}  // namespace imgseek
