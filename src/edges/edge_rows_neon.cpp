// The edge rows in NEON, present on every aarch64 processor.
#include "base/simd/isa_neon.h"
#include "edges/edge_rows_impl.h"

namespace imgseek {

const EdgeRowKernels& NeonEdgeRows() {
  static const EdgeRowKernels table = {"neon", EdgeRowsWith<Neon>::Smooth,
                                       EdgeRowsWith<Neon>::Gradient, EdgeRowsWith<Neon>::Classify};
  return table;
}

}  // namespace imgseek
