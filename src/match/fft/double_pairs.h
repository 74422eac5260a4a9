// Two doubles a step for the exact transforms: SSE2 on x86, NEON on aarch64, a pair of plain
// doubles elsewhere. Each operation is one IEEE operation per lane, so every form gives the
// same bits (and no multiply-add is fused: -ffp-contract=off).
#pragma once

#if defined(IMGSEEK_SIMD_X86)
#include <emmintrin.h>
#elif defined(IMGSEEK_SIMD_NEON)
#include <arm_neon.h>
#endif

namespace imgseek {

#if defined(IMGSEEK_SIMD_X86)
using DoublePair = __m128d;
inline DoublePair LoadPair(const double* p) { return _mm_loadu_pd(p); }
inline void StorePair(double* p, DoublePair v) { _mm_storeu_pd(p, v); }
inline DoublePair SplatPair(double v) { return _mm_set1_pd(v); }
inline DoublePair AddPair(DoublePair a, DoublePair b) { return _mm_add_pd(a, b); }
inline DoublePair SubPair(DoublePair a, DoublePair b) { return _mm_sub_pd(a, b); }
inline DoublePair MulPair(DoublePair a, DoublePair b) { return _mm_mul_pd(a, b); }
#elif defined(IMGSEEK_SIMD_NEON)
using DoublePair = float64x2_t;
inline DoublePair LoadPair(const double* p) { return vld1q_f64(p); }
inline void StorePair(double* p, DoublePair v) { vst1q_f64(p, v); }
inline DoublePair SplatPair(double v) { return vdupq_n_f64(v); }
inline DoublePair AddPair(DoublePair a, DoublePair b) { return vaddq_f64(a, b); }
inline DoublePair SubPair(DoublePair a, DoublePair b) { return vsubq_f64(a, b); }
inline DoublePair MulPair(DoublePair a, DoublePair b) { return vmulq_f64(a, b); }
#else
struct DoublePair {
  double lo, hi;
};
inline DoublePair LoadPair(const double* p) { return {p[0], p[1]}; }
inline void StorePair(double* p, DoublePair v) { p[0] = v.lo, p[1] = v.hi; }
inline DoublePair SplatPair(double v) { return {v, v}; }
inline DoublePair AddPair(DoublePair a, DoublePair b) { return {a.lo + b.lo, a.hi + b.hi}; }
inline DoublePair SubPair(DoublePair a, DoublePair b) { return {a.lo - b.lo, a.hi - b.hi}; }
inline DoublePair MulPair(DoublePair a, DoublePair b) { return {a.lo * b.lo, a.hi * b.hi}; }
#endif

}  // namespace imgseek
