// The edge rows in SSE2, the baseline of every x86 build.
#include "base/simd/isa_sse2.h"
#include "edges/edge_rows_impl.h"

namespace imgseek {

const EdgeRowKernels& Sse2EdgeRows() {
  static const EdgeRowKernels table = {"sse2", EdgeRowsWith<Sse2>::Smooth,
                                       EdgeRowsWith<Sse2>::Gradient, EdgeRowsWith<Sse2>::Classify};
  return table;
}

}  // namespace imgseek
