/*
 * Maps a kernel level to its table of row functions: only the target architecture's cases are
 * compiled in, and a level without a case gets the portable table.
 */
#include "decode/reduce_rows.h"

namespace imgseek {

const ReduceRowKernels& ReduceRowsAt(KernelLevel level) {
  switch (level) {
#if defined(IMGSEEK_SIMD_X86)
    case KernelLevel::kAvx512Vnni:
    case KernelLevel::kAvx512: return Avx512ReduceRows();
    case KernelLevel::kAvx2: return Avx2ReduceRows();
    case KernelLevel::kSse2: return Sse2ReduceRows();
#endif
#if defined(IMGSEEK_SIMD_NEON)
    case KernelLevel::kNeon: return NeonReduceRows();
#endif
    default: return PortableReduceRows();
  }
}

const ReduceRowKernels& ActiveReduceRows() {
  // Looked up on the first call, then kept.
  static const ReduceRowKernels& active = ReduceRowsAt(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
