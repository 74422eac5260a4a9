// The four-byte pixel rows in AVX2; built for AVX2 and reached only at the avx2 level and above.
#include "base/simd/isa_avx2.h"
#include "decode/reduce_row4_impl.h"

namespace imgseek {

const ReduceRowKernels& Avx2ReduceRows() {
  static const ReduceRowKernels table = {"avx2", ReduceRow4With<Avx2>,
                                         ReduceRow3Through<ReduceRow4With<Avx2>>};
  return table;
}

}  // namespace imgseek
