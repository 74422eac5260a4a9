/*
 * Packs source rows into pixel pairs, correlates blocks of placements four lanes at a time and
 * scores placements two at a time, all with SSE2. PairRow writes the layout that
 * CorrelateBlocksSse2 reads, and the dots of the latter are one input of ScoreRowSse2, next to the
 * window sums. The functions keep no state between calls and work on arrays the caller owns.
 */
#include <emmintrin.h>

#include "match/correlate_blocks_impl.h"
#include "match/correlation_rows.h"
#include "match/score_window.h"

namespace imgseek {

// With available = count = 40 the vector loop runs at c = 0 and 16 and the scalar loop fills 32 to
// 39, where pairs[39] gets a high half of 0. With both at 32 it stops after c = 0, because a step
// at 16 would read row[32].
void PairRow(const std::uint8_t* row, std::int32_t available, std::int32_t count,
             std::int32_t* pairs) {
  const __m128i zero = _mm_setzero_si128();
  std::int32_t c = 0;
  // A step reads row[c .. c + 16], so it runs while c + 16 < available.
  for (; c + 16 < available && c + 16 <= count; c += 16) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c));
    // The same row one byte on, so that byte j here is the right-hand neighbour of byte j in
    // `low`.
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + c + 1));
    const __m128i low0 = _mm_unpacklo_epi8(low, zero), low1 = _mm_unpackhi_epi8(low, zero);
    const __m128i high0 = _mm_unpacklo_epi8(high, zero), high1 = _mm_unpackhi_epi8(high, zero);
    __m128i* out = reinterpret_cast<__m128i*>(pairs + c);
    // Interleaving puts pixel c in the low half of a lane and pixel c + 1 in the high half; taking
    // the low parts before the high ones keeps the 16 entries in order.
    _mm_storeu_si128(out + 0, _mm_unpacklo_epi16(low0, high0));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi16(low0, high0));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi16(low1, high1));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi16(low1, high1));
  }
  // Also covers a count beyond `available`: those entries become 0 without touching the row.
  for (; c < count; ++c) {
    const std::int32_t low = c < available ? row[c] : 0;
    const std::int32_t high = c + 1 < available ? row[c + 1] : 0;
    pairs[c] = low | high << 16;
  }
}

namespace {

// Four lanes give spans of 16 placements, or 8 with two vectors per row; both divide
// kBlockOutputs, as CorrelateBlocksWith asserts.
struct Sse2 {
  using Vec = __m128i;
  static constexpr int kLanes = 4;
  static Vec Zero() { return _mm_setzero_si128(); }
  static Vec Set1(std::int32_t v) { return _mm_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // Lanes of (low, high) 16-bit pairs, both halves at most 255: a pair sum of at most 130,050.
  static Vec MultiplyAdd(Vec a, Vec b) { return _mm_madd_epi16(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm_add_epi32(a, b); }
  static void Store(std::int32_t* p, Vec v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
};

}  // namespace

void CorrelateBlocksSse2(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                         const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                         const std::uint8_t* active, std::int32_t blocks, std::int32_t rows,
                         std::int32_t* dots, std::ptrdiff_t dotStride) {
  CorrelateBlocksWith<Sse2>(pairs, pairStride, taps, tapsPerRow, h, active, blocks, rows, dots,
                            dotStride);
}

void ScoreRowSse2(const double* sums, const double* squareSums, const std::int32_t* dots,
                  std::int32_t count, const TemplateStats& stats, double* scores) {
  const __m128d n = _mm_set1_pd(stats.n), sum = _mm_set1_pd(stats.sum);
  const __m128d spread = _mm_set1_pd(stats.spread), floor = _mm_set1_pd(kVarianceFloor);
  const __m128d zero = _mm_setzero_pd();
  const __m128d nan = _mm_set1_pd(kNoScore);
  std::int32_t i = 0;
  for (; i + 2 <= count; i += 2) {
    const __m128d s = _mm_loadu_pd(sums + i), ssq = _mm_loadu_pd(squareSums + i);
    // Reads 8 bytes, exactly two dots; a 16-byte load would run past the end of the array at the
    // last step.
    const __m128d d = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dots + i)));
    // The operations of ScoreWindow, one by one: IEEE division and square root give the same
    // bits in a lane as in a scalar register.
    const __m128d v = _mm_sub_pd(ssq, _mm_div_pd(_mm_mul_pd(s, s), n));
    const __m128d denominator = _mm_mul_pd(_mm_sqrt_pd(v), spread);
    const __m128d numerator = _mm_sub_pd(d, _mm_div_pd(_mm_mul_pd(s, sum), n));
    // A lane whose denominator is 0 is cleared to 0 in place of the infinity or NaN of its
    // division.
    __m128d score = _mm_andnot_pd(_mm_cmpeq_pd(denominator, zero), _mm_div_pd(numerator, denominator));
    const __m128d skipped = _mm_cmple_pd(v, floor);
    // Selects by mask, as SSE2 has no blend instruction: all-one lanes of `skipped` take kNoScore,
    // all-zero lanes keep the score.
    score = _mm_or_pd(_mm_andnot_pd(skipped, score), _mm_and_pd(skipped, nan));
    _mm_storeu_pd(scores + i, score);
  }
  for (; i < count; ++i) scores[i] = ScoreWindow(sums[i], squareSums[i], dots[i], stats);
}

}  // namespace imgseek
