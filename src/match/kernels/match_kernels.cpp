#include "match/kernels/match_kernels.h"

#include "base/kernel_choice.h"

namespace imgseek {

const MatchKernels& ActiveMatchKernels() {
  // Every level has a table of its own.
  static const MatchKernels& active = [](KernelLevel level) -> const MatchKernels& {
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
      default: return PortableMatchKernels();
    }
  }(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
