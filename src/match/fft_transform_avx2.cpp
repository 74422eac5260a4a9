// The AVX2 column transforms: four doubles a step, the same operations as the pairs' (the
// only code of the transforms built for AVX2; it runs only where HasAvx2() holds).
#include "match/fft_strips.h"
#include "match/isa_avx2.h"

namespace imgseek {

const FftColumnKernels& Avx2FftColumns() {
  static const FftColumnKernels kernels = {"avx2", FftColumnsWith<Avx2, false>, FftColumnsWith<Avx2, true>};
  return kernels;
}

}  // namespace imgseek
