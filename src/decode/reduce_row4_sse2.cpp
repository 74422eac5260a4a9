// The four-byte pixel rows in SSE2, the baseline of every x86 build.
#include "base/simd/isa_sse2.h"
#include "decode/reduce_row4_impl.h"

namespace imgseek {

const ReduceRowKernels& Sse2ReduceRows() {
  static const ReduceRowKernels table = {"sse2", ReduceRow4With<Sse2>,
                                         ReduceRow3Through<ReduceRow4With<Sse2>>};
  return table;
}

}  // namespace imgseek
