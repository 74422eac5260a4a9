/*
 * Chooses AVX2 or SSE2 kernels by asking Avx2Available; the two row kernels come from one
 * instruction set, never mixed.
 */
#include "api/probe.h"
#include "match/correlation_rows.h"
#include "match/dot_product.h"

namespace imgseek {

DotProductKernel SelectDotProductKernel() {
  return Avx2Available() ? DotProductAvx2 : DotProductSse2;
}

RowKernels SelectRowKernels() {
  if (Avx2Available()) return {CorrelateBlocksAvx2, ScoreRowAvx2};
  return {CorrelateBlocksSse2, ScoreRowSse2};
}

}  // namespace imgseek
