/*
 * Chooses the kernel table at compile time, with no processor check at run time.
 */
#include "edges/edge_rows.h"

namespace imgseek {

const EdgeRowKernels& ActiveEdgeRows() {
#if defined(IMGSEEK_SIMD_X86)
  return Sse2EdgeRows();
#elif defined(IMGSEEK_SIMD_NEON)
  return NeonEdgeRows();
#else
  return PortableEdgeRows();
#endif
}

}  // namespace imgseek
