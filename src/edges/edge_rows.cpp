#include "edges/edge_rows.h"

#include "base/kernel_choice.h"

namespace imgseek {

const EdgeRowKernels& ActiveEdgeRows() {
  static const EdgeRowKernels& active = [](KernelLevel level) -> const EdgeRowKernels& {
    if (level == KernelLevel::kPortable) return PortableEdgeRows();
#if defined(IMGSEEK_SIMD_X86)
    return Sse2EdgeRows();
#elif defined(IMGSEEK_SIMD_NEON)
    return NeonEdgeRows();
#else
    return PortableEdgeRows();
#endif
  }(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
