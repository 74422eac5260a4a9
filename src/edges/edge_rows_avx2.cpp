// The edge rows in AVX2; built for AVX2 and reached only at the avx2 level and above.
#include "base/simd/isa_avx2.h"
#include "edges/edge_rows_impl.h"

namespace imgseek {

const EdgeRowKernels& Avx2EdgeRows() {
  static const EdgeRowKernels table = {"avx2", EdgeRowsWith<Avx2>::Smooth,
                                       EdgeRowsWith<Avx2>::Gradient, EdgeRowsWith<Avx2>::Classify};
  return table;
}

}  // namespace imgseek
