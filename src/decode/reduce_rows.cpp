#include "decode/reduce_rows.h"

#include "base/kernel_choice.h"

namespace imgseek {

const ReduceRowKernels& ActiveReduceRows() {
  static const ReduceRowKernels& active = [](KernelLevel level) -> const ReduceRowKernels& {
    if (level == KernelLevel::kPortable) return PortableReduceRows();
#if defined(IMGSEEK_SIMD_X86)
    return Sse2ReduceRows();
#elif defined(IMGSEEK_SIMD_NEON)
    return NeonReduceRows();
#else
    return PortableReduceRows();
#endif
  }(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
