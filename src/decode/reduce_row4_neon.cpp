// The four-byte pixel rows in NEON, present on every aarch64 processor.
#include "base/simd/isa_neon.h"
#include "decode/reduce_row4_impl.h"

namespace imgseek {

const ReduceRowKernels& NeonReduceRows() {
  static const ReduceRowKernels table = {"neon", ReduceRow4With<Neon>,
                                         ReduceRow3Through<ReduceRow4With<Neon>>};
  return table;
}

}  // namespace imgseek
