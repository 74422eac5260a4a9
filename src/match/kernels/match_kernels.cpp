#include "match/kernels/match_kernels.h"

#include "base/cpu_features.h"

namespace imgseek {

const MatchKernels& ActiveMatchKernels() {
#if defined(IMGSEEK_SIMD_X86)
  static const MatchKernels& active = HasAvx512Vnni() ? Avx512VnniMatchKernels()
                                     : HasAvx512()    ? Avx512MatchKernels()
                                     : HasAvx2()      ? Avx2MatchKernels()
                                                      : Sse2MatchKernels();
  return active;
#elif defined(IMGSEEK_SIMD_NEON)
  return NeonMatchKernels();
#else
  return PortableMatchKernels();
#endif
}

}  // namespace imgseek
