// The AVX2 column transforms: four doubles a step, the same operations as the pairs' (the
// only code of the transforms built for AVX2; it runs only where HasAvx2() holds).
#include <immintrin.h>

#include "match/fft_strips.h"

namespace imgseek {
namespace {

struct Avx2Lanes {
  using T = __m256d;
  static constexpr std::int32_t kLanes = 4;
  static T Load(const double* p) { return _mm256_loadu_pd(p); }
  static void Store(double* p, T v) { _mm256_storeu_pd(p, v); }
  static T Splat(double v) { return _mm256_set1_pd(v); }
  static T Add(T a, T b) { return _mm256_add_pd(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T Mul(T a, T b) { return _mm256_mul_pd(a, b); }
};

}  // namespace

const FftColumnKernels& Avx2FftColumns() {
  static const FftColumnKernels kernels = {"avx2", FftColumnsWith<Avx2Lanes, false>, FftColumnsWith<Avx2Lanes, true>};
  return kernels;
}

}  // namespace imgseek
