#include "edges/edge_rows.h"

#include "base/kernel_choice.h"

namespace imgseek {

const EdgeRowKernels& ActiveEdgeRows() {
  static const EdgeRowKernels& active = [](KernelLevel level) -> const EdgeRowKernels& {
    switch (level) {
#if defined(IMGSEEK_SIMD_X86)
      case KernelLevel::kAvx512Vnni:
      case KernelLevel::kAvx512:
      case KernelLevel::kAvx2: return Avx2EdgeRows();
      case KernelLevel::kSse2: return Sse2EdgeRows();
#endif
#if defined(IMGSEEK_SIMD_NEON)
      case KernelLevel::kNeon: return NeonEdgeRows();
#endif
      default: return PortableEdgeRows();
    }
  }(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
