/*
 * Maps a kernel level to its table of row functions; a level with no case in this build gets the
 * portable table.
 */
#include "edges/edge_rows.h"

namespace imgseek {

const EdgeRowKernels& EdgeRowsAt(KernelLevel level) {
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
}

const EdgeRowKernels& ActiveEdgeRows() {
  // Resolved once, on the first call; later calls reuse that table.
  static const EdgeRowKernels& active = EdgeRowsAt(ActiveKernelLevel());
  return active;
}

}  // namespace imgseek
