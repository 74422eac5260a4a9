// The four-byte pixel rows in AVX-512; built for AVX-512 and reached only at the avx512 levels.
#include "base/simd/isa_avx512.h"
#include "decode/reduce_row4_impl.h"

namespace imgseek {

const ReduceRowKernels& Avx512ReduceRows() {
  static const ReduceRowKernels table = {"avx512", ReduceRow4With<Avx512>,
                                         ReduceRow3Through<ReduceRow4With<Avx512>>};
  return table;
}

}  // namespace imgseek
