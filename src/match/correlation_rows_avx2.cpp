// Built for AVX2 (as is the per-window AVX2 kernel); reached only where the probe allows it.
#include <immintrin.h>

#include "match/correlate_blocks_impl.h"
#include "match/correlation_rows.h"
#include "match/score_window.h"

namespace imgseek {

namespace {

// With four vectors per row, eight lanes make a span of 32 placements, so CorrelateBlocksWith
// covers a block in one CorrelateSpan call; with two vectors it takes two spans of 16.
struct Avx2 {
  using Vec = __m256i;
  static constexpr int kLanes = 8;
  static Vec Zero() { return _mm256_setzero_si256(); }
  static Vec Set1(std::int32_t v) { return _mm256_set1_epi32(v); }
  static Vec Load(const std::int32_t* p) {
    // The load address moves by two entries per tap pair, so it cannot stay on a 32-byte boundary
    // and the unaligned form is needed.
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  // Lanes of (low, high) 16-bit pairs, both halves at most 255: a pair sum of at most 130,050.
  static Vec MultiplyAdd(Vec a, Vec b) { return _mm256_madd_epi16(a, b); }
  static Vec Add(Vec a, Vec b) { return _mm256_add_epi32(a, b); }
  static void Store(std::int32_t* p, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
};

}  // namespace

void CorrelateBlocksAvx2(const std::int32_t* pairs, std::ptrdiff_t pairStride,
                         const std::int32_t* taps, std::int32_t tapsPerRow, std::int32_t h,
                         const std::uint8_t* active, std::int32_t blocks, std::int32_t rows,
                         std::int32_t* dots, std::ptrdiff_t dotStride) {
  CorrelateBlocksWith<Avx2>(pairs, pairStride, taps, tapsPerRow, h, active, blocks, rows, dots,
                            dotStride);
}

// Four placements go through each vector step and ScoreWindow takes the rest: a count of 10 runs
// steps at 0 and 4, then scores 8 and 9 one by one.
void ScoreRowAvx2(const double* sums, const double* squareSums, const std::int32_t* dots,
                  std::int32_t count, const TemplateStats& stats, double* scores) {
  const __m256d n = _mm256_set1_pd(stats.n), sum = _mm256_set1_pd(stats.sum);
  const __m256d spread = _mm256_set1_pd(stats.spread), floor = _mm256_set1_pd(kVarianceFloor);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d nan = _mm256_set1_pd(kNoScore);
  std::int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d s = _mm256_loadu_pd(sums + i), ssq = _mm256_loadu_pd(squareSums + i);
    // Loads just four dots (16 bytes); every 32-bit integer converts to double exactly.
    const __m256d d =
        _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i*>(dots + i)));
    // The operations of ScoreWindow, one by one, without fused multiply-adds.
    const __m256d v = _mm256_sub_pd(ssq, _mm256_div_pd(_mm256_mul_pd(s, s), n));
    const __m256d denominator = _mm256_mul_pd(_mm256_sqrt_pd(v), spread);
    const __m256d numerator = _mm256_sub_pd(d, _mm256_div_pd(_mm256_mul_pd(s, sum), n));
    // Where the denominator is 0 the division gives an infinity or NaN, and the mask clears that
    // lane to 0.
    __m256d score = _mm256_andnot_pd(_mm256_cmp_pd(denominator, zero, _CMP_EQ_OQ),
                                     _mm256_div_pd(numerator, denominator));
    // This comes last so that it wins over the 0 above: a lane with v at or under the floor ends
    // as kNoScore even when its denominator is 0. It also replaces the NaN that the square root
    // gives for such a lane when v is negative.
    score = _mm256_blendv_pd(score, nan, _mm256_cmp_pd(v, floor, _CMP_LE_OQ));
    _mm256_storeu_pd(scores + i, score);
  }
  for (; i < count; ++i) scores[i] = ScoreWindow(sums[i], squareSums[i], dots[i], stats);
}

}  // namespace imgseek
