/*
 * Maps a kernel level to its table and keeps one table as the process-wide choice.
 */
#include "match/kernels/match_kernels.h"

namespace imgseek {

const MatchKernels& MatchKernelsAt(KernelLevel level) {
  switch (level) {
#if defined(IMGSEEK_SIMD_X86)
    case KernelLevel::kAvx512Vnni: return Avx512VnniMatchKernels();
    case KernelLevel::kAvx512: return Avx512MatchKernels();
    case KernelLevel::kAvx2: return Avx2MatchKernels();
    case KernelLevel::kSse2: return Sse2MatchKernels();
#endif
#if defined(IMGSEEK_SIMD_NEON)
    case KernelLevel::kNeon: return NeonMatchKernels();
#endif
    // Also catches levels whose cases this build compiles out, such as kAvx2 without
    // IMGSEEK_SIMD_X86.
    default: return PortableMatchKernels();
  }
}

const MatchKernels& ActiveMatchKernels() {
  // Bound once, thread-safely, on the first call; later calls never ask for the level again.
  static const MatchKernels& active = MatchKernelsAt(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
