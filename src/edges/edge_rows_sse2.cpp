// The SSE2 edge rows of x86 builds.
#include <emmintrin.h>

#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/edge_rows_scalar.h"

namespace imgseek {
namespace {

// Unaligned forms, because the rows are read at x - 1, x and x + 1, which cannot all be multiples
// of 16.
inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

void SmoothRowSse2(const std::uint8_t* const rows[5], std::int32_t width, std::uint16_t* columnSums,
                   std::uint8_t* out) {
  if (width < 5) return;
  // Vertical 2 4 5 4 2 first: at most 17 x 255 = 4,335, a 16-bit lane.
  const __m128i zero = _mm_setzero_si128();
  std::int32_t x = 0;
  // Each step widens 16 bytes of all five rows into two halves of eight 16-bit lanes; fewer than
  // 16 columns remain for the scalar tail.
  for (; x + 16 <= width; x += 16) {
    __m128i r[5][2];
    for (int i = 0; i < 5; ++i) {
      const __m128i v = Load(rows[i] + x);
      r[i][0] = _mm_unpacklo_epi8(v, zero);
      r[i][1] = _mm_unpackhi_epi8(v, zero);
    }
    for (int h = 0; h < 2; ++h) {
      // The weights come from shifts and adds: t = r0 + r4 + 2 (r1 + r3), and the stored sum is 2
      // (t + c) + 3 c = 2 t + 5 c. With all pixels 255, t is 1,530 and the sum 3,060 + 1,275 =
      // 4,335.
      const __m128i t = _mm_add_epi16(_mm_add_epi16(r[0][h], r[4][h]),
                                      _mm_slli_epi16(_mm_add_epi16(r[1][h], r[3][h]), 1));
      const __m128i c = r[2][h];
      Store(columnSums + x + 8 * h,
            _mm_add_epi16(_mm_slli_epi16(_mm_add_epi16(t, c), 1), _mm_add_epi16(_mm_slli_epi16(c, 1), c)));
    }
  }
  // The remaining sums must be complete before the horizontal pass, which reads two columns past
  // each pixel it writes.
  SmoothColumnsFrom(rows, x, width, columnSums);

  // Horizontal: t = (v-2 + v+2) + 2 (v-1 + v+1) <= 6 x 4,335 = 26,010 fits a signed 16-bit
  // lane, and one multiply-add of the pairs (t, v0) by (2, 5) gives S = 2 t + 5 v0 <= 73,695
  // in 32 bits.
  const __m128i weights = _mm_set1_epi32((5 << 16) | 2);
  const __m128 scale = _mm_set1_ps(kInverse289);
  x = 2;
  // The load at v + 2 reads sums up to x + 9, so x + 10 <= width keeps it inside the row; the last
  // pixel written is then at most width - 3.
  for (; x + 10 <= width; x += 8) {
    const std::uint16_t* v = columnSums + x;
    const __m128i outer = _mm_add_epi16(Load(v - 2), Load(v + 2));
    const __m128i inner = _mm_add_epi16(Load(v - 1), Load(v + 1));
    const __m128i t = _mm_add_epi16(outer, _mm_slli_epi16(inner, 1));
    const __m128i c = Load(v);
    // Interleaving puts t in the low half of each 32-bit lane and c in the high half, matching the
    // 2 and the 5 in weights.
    const __m128i sLo = _mm_madd_epi16(_mm_unpacklo_epi16(t, c), weights);
    const __m128i sHi = _mm_madd_epi16(_mm_unpackhi_epi16(t, c), weights);
    // S is below 2^24, so its conversion to float is exact, and since S is not negative,
    // truncation rounds down.
    const __m128i qLo = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sLo), scale));
    const __m128i qHi = _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sHi), scale));
    const __m128i q = _mm_packs_epi32(qLo, qHi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(q, q));
  }
  // Restarts at the first pixel not yet written; at widths 5 ... 11 the vector loop never runs and
  // this call does the whole row.
  SmoothPixelsFrom(columnSums, x, width - 2, out);
}

void GradientRowSse2(const std::uint8_t* up, const std::uint8_t* centre, const std::uint8_t* down,
                     std::int32_t width, std::int16_t* gx, std::int16_t* gy, std::int32_t* squared) {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t x = 1;
  // The loads at x + 1 end at column x + 16, which the bound keeps at or below width - 1.
  for (; x + 16 <= width - 1; x += 16) {  // 16 columns: three 16-byte loads a row
    const __m128i u[3] = {Load(up + x - 1), Load(up + x), Load(up + x + 1)};
    const __m128i c[2] = {Load(centre + x - 1), Load(centre + x + 1)};
    const __m128i d[3] = {Load(down + x - 1), Load(down + x), Load(down + x + 1)};
    for (int half = 0; half < 2; ++half) {
// Interleaving with zero widens unsigned bytes to 16 bits, the low eight columns when half is 0
// and the high eight when it is 1.
#define IMGSEEK_WIDEN(v) (half ? _mm_unpackhi_epi8(v, zero) : _mm_unpacklo_epi8(v, zero))
      const __m128i uL = IMGSEEK_WIDEN(u[0]), uC = IMGSEEK_WIDEN(u[1]), uR = IMGSEEK_WIDEN(u[2]);
      const __m128i cL = IMGSEEK_WIDEN(c[0]), cR = IMGSEEK_WIDEN(c[1]);
      const __m128i dL = IMGSEEK_WIDEN(d[0]), dC = IMGSEEK_WIDEN(d[1]), dR = IMGSEEK_WIDEN(d[2]);
#undef IMGSEEK_WIDEN
      // Each side weighs 1 2 1 and is at most 4 x 255 = 1,020, so the differences stay within
      // -1,020 ... 1,020 and fit a signed lane.
      const __m128i left = _mm_add_epi16(_mm_add_epi16(uL, dL), _mm_slli_epi16(cL, 1));
      const __m128i right = _mm_add_epi16(_mm_add_epi16(uR, dR), _mm_slli_epi16(cR, 1));
      const __m128i h = _mm_sub_epi16(right, left);
      // The same 1 2 1 weights on the down minus up differences, taken per column first so that
      // the intermediate values are signed but small.
      const __m128i v = _mm_add_epi16(_mm_add_epi16(_mm_sub_epi16(dL, uL), _mm_sub_epi16(dR, uR)),
                                      _mm_slli_epi16(_mm_sub_epi16(dC, uC), 1));
      const std::int32_t i = x + 8 * half;
      Store(gx + i, h);
      Store(gy + i, v);
      // Pairs (gx, gy): one multiply-add gives gx^2 + gy^2 <= 2,080,800 in each 32-bit lane.
      const __m128i lo = _mm_unpacklo_epi16(h, v), hi = _mm_unpackhi_epi16(h, v);
      Store(squared + i, _mm_madd_epi16(lo, lo));
      Store(squared + i + 4, _mm_madd_epi16(hi, hi));
    }
  }
  GradientPixelsFrom(up, centre, down, x, width - 1, gx, gy, squared);
}

// Picks one of four values in each 32-bit lane. The masks must be all ones or all zeros, with
// exactly one set per lane, since the results are simply ORed together.
inline __m128i Select4(__m128i mH, __m128i mV, __m128i mD, __m128i mA, __m128i h, __m128i v,
                       __m128i d, __m128i a) {
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(mH, h), _mm_and_si128(mV, v)),
                      _mm_or_si128(_mm_and_si128(mD, d), _mm_and_si128(mA, a)));
}

void ClassifyRowSse2(const std::int16_t* gx, const std::int16_t* gy, const std::int32_t* above,
                     const std::int32_t* centre, const std::int32_t* below, std::int32_t width,
                     SquaredThresholds thresholds, std::uint8_t* classes, std::uint8_t* edges,
                     std::int32_t rowStart, std::vector<std::int32_t>& seeds) {
  if (width <= 0) return;
  // The loop and the tail cover columns 1 ... width - 2, so the ends are cleared here; at width 1
  // both statements write the same entry.
  classes[0] = EdgeNone, edges[0] = 0;
  classes[width - 1] = EdgeNone, edges[width - 1] = 0;
  const __m128i zero = _mm_setzero_si128(), ones = _mm_cmpeq_epi32(zero, zero);
  const __m128i low = _mm_set1_epi32(thresholds.lowSquared), high = _mm_set1_epi32(thresholds.highSquared);
  const __m128i k13 = _mm_set1_epi16(13), k16701 = _mm_set1_epi16(16701), one = _mm_set1_epi8(1);
  std::int32_t x = 1;
  for (; x + 8 <= width - 1; x += 8) {
    const __m128i c0 = Load(centre + x), c1 = Load(centre + x + 4);
    const __m128i below0 = _mm_cmpgt_epi32(low, c0), below1 = _mm_cmpgt_epi32(low, c1);
    // All 16 mask bits set means that all eight squares are below the low threshold, so the sector
    // and neighbour work is skipped. The zeros must still be stored, as they replace whatever the
    // row held.
    if (_mm_movemask_epi8(_mm_and_si128(below0, below1)) == 0xFFFF) {  // the common case
      _mm_storel_epi64(reinterpret_cast<__m128i*>(classes + x), zero);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(edges + x), zero);
      continue;
    }
    const __m128i g1 = Load(gx + x), g2 = Load(gy + x);
    // The larger of g and -g is the absolute value; gradients within 1,020 cannot overflow when
    // negated.
    const __m128i a = _mm_max_epi16(g1, _mm_sub_epi16(zero, g1));
    const __m128i b = _mm_max_epi16(g2, _mm_sub_epi16(zero, g2));
    // SteeperThanSector(a, b) and (b, a), lane by lane.
    const __m128i dH = _mm_max_epi16(_mm_sub_epi16(a, _mm_add_epi16(b, b)), zero);
    // With a = 97 and b = 40, d is 17 and 32 x 17 - 13 x 40 = 24 exceeds floor(16701 x 40 / 65536)
    // = 10, so the pixel is horizontal. With a = 96, d is 16 and the left side is -8, so it is
    // not.
    const __m128i mH = _mm_cmpgt_epi16(_mm_sub_epi16(_mm_slli_epi16(dH, 5), _mm_mullo_epi16(b, k13)),
                                       _mm_mulhi_epu16(b, k16701));
    const __m128i dV = _mm_max_epi16(_mm_sub_epi16(b, _mm_add_epi16(a, a)), zero);
    const __m128i mV = _mm_cmpgt_epi16(_mm_sub_epi16(_mm_slli_epi16(dV, 5), _mm_mullo_epi16(a, k13)),
                                       _mm_mulhi_epu16(a, k16701));
    // Stands for gx * gy > 0 without a product, which could overflow 16 bits. A zero gradient has
    // neither sign, so it falls to the anti-diagonal unless a straight mask takes it.
    const __m128i sameSign = _mm_or_si128(_mm_and_si128(_mm_cmpgt_epi16(g1, zero), _mm_cmpgt_epi16(g2, zero)),
                                          _mm_and_si128(_mm_cmpgt_epi16(zero, g1), _mm_cmpgt_epi16(zero, g2)));
    const __m128i straight = _mm_or_si128(mH, mV);
    // The straight sectors go first, as in ChooseSector; mA then takes every lane the other three
    // leave, so each lane has exactly one mask.
    const __m128i mD = _mm_andnot_si128(straight, sameSign);
    const __m128i mA = _mm_andnot_si128(_mm_or_si128(straight, sameSign), ones);

    __m128i weak[2], strong[2];
    for (int half = 0; half < 2; ++half) {
      const std::int32_t i = x + 4 * half;
      const __m128i c = half ? c1 : c0;
#define IMGSEEK_WIDEN(m) (half ? _mm_unpackhi_epi16(m, m) : _mm_unpacklo_epi16(m, m))
      // Interleaving a 16-bit mask with itself doubles it into a 32-bit mask, to match the
      // squares.
      const __m128i h4 = IMGSEEK_WIDEN(mH), v4 = IMGSEEK_WIDEN(mV), d4 = IMGSEEK_WIDEN(mD), a4 = IMGSEEK_WIDEN(mA);
#undef IMGSEEK_WIDEN
      // The furthest load, at i + 1 in the second half, ends at column x + 8, which the loop bound
      // keeps within the row.
      const __m128i first = Select4(h4, v4, d4, a4, Load(centre + i - 1), Load(above + i),
                                    Load(above + i - 1), Load(above + i + 1));
      const __m128i second = Select4(h4, v4, d4, a4, Load(centre + i + 1), Load(below + i),
                                     Load(below + i + 1), Load(below + i - 1));
      // Only a strictly larger neighbour suppresses a pixel, so equal ones both survive, as in
      // ClassifyPixel. A square of 50 with neighbours 50 and 30, low 20 and high 100 is weak.
      const __m128i fail = _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi32(first, c), _mm_cmpgt_epi32(second, c)),
                                        half ? below1 : below0);
      const __m128i underHigh = _mm_cmpgt_epi32(high, c);
      weak[half] = _mm_andnot_si128(fail, underHigh);
      strong[half] = _mm_andnot_si128(_mm_or_si128(fail, underHigh), ones);
    }
    // The masks are 0 or -1, which signed saturation keeps, so they narrow to bytes of 0 or 255.
    const __m128i weak16 = _mm_packs_epi32(weak[0], weak[1]);
    const __m128i strong16 = _mm_packs_epi32(strong[0], strong[1]);
    const __m128i weak8 = _mm_packs_epi16(weak16, weak16), strong8 = _mm_packs_epi16(strong16, strong16);
    // Leaves 1 for weak and 0 otherwise, which agrees with the scalar tail only while EdgeWeak is
    // 1 and EdgeNone is 0.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(classes + x), _mm_and_si128(weak8, one));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(edges + x), strong8);
    // strong8 holds its eight bytes twice, hence the 0xFF. Clearing the lowest set bit each time
    // appends seeds in increasing x, the scalar order: bits 0x14 give x + 2, then x + 4.
    for (unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(strong8)) & 0xFFu; bits != 0; bits &= bits - 1) {
      seeds.push_back(rowStart + x + __builtin_ctz(bits));
    }
  }
  ClassifyPixelsFrom(gx, gy, above, centre, below, x, width - 1, thresholds, classes, edges, rowStart, seeds);
}

}  // namespace

const EdgeRowKernels& Sse2EdgeRows() {
  static const EdgeRowKernels table = {"sse2", SmoothRowSse2, GradientRowSse2, ClassifyRowSse2};
  return table;
}

}  // namespace imgseek
