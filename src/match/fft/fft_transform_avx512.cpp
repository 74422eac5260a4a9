// The AVX-512 column transforms: eight doubles a step, the same operations as the pairs' (built
// for AVX-512 and run only where HasAvx512() holds); the transpose is AVX2's.
#include "base/simd/isa_avx512.h"
#include "match/fft/fft_strips.h"

namespace imgseek {

const FftColumnKernels& Avx512FftColumns() {
  static const FftColumnKernels kernels = {"avx512", FftColumnsWith<Avx512, false>,
                                           FftColumnsWith<Avx512, true>,
                                           Avx2FftColumns().transpose};
  return kernels;
}

}  // namespace imgseek
