// The kernel tables this processor can run, for tests that compare every table with the plain
// definitions: the portable tables everywhere, SSE2 (and AVX2, AVX-512 and AVX-512 VNNI where
// present) on x86, NEON on aarch64. Each layer's tables are compared whatever IMGSEEK_KERNELS
// says: the override picks among them, it does not hide one from the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "base/cpu_features.h"
#include "decode/reduce_rows.h"
#include "edges/edge_rows.h"
#include "match/kernels/match_kernels.h"

namespace imgseek::test {

inline std::vector<const MatchKernels*> MatchKernelsHere() {
  std::vector<const MatchKernels*> tables = {&PortableMatchKernels()};
#if defined(IMGSEEK_SIMD_X86)
  tables.push_back(&Sse2MatchKernels());
  if (HasAvx2()) tables.push_back(&Avx2MatchKernels());
  if (HasAvx512()) tables.push_back(&Avx512MatchKernels());
  if (HasAvx512Vnni()) tables.push_back(&Avx512VnniMatchKernels());
#endif
#if defined(IMGSEEK_SIMD_NEON)
  tables.push_back(&NeonMatchKernels());
#endif
  return tables;
}

// A table as the transform path's cost model sees it, which reads nothing but the vector width:
// its choices for 16- and 32-byte vectors can be tested on every processor.
inline MatchKernels CostModelKernels(std::int32_t vectorBytes) {
  MatchKernels table = PortableMatchKernels();
  table.vectorBytes = vectorBytes;
  return table;
}

inline std::vector<const EdgeRowKernels*> EdgeRowKernelsHere() {
  std::vector<const EdgeRowKernels*> tables = {&PortableEdgeRows()};
#if defined(IMGSEEK_SIMD_X86)
  tables.push_back(&Sse2EdgeRows());
  if (HasAvx2()) tables.push_back(&Avx2EdgeRows());
#endif
#if defined(IMGSEEK_SIMD_NEON)
  tables.push_back(&NeonEdgeRows());
#endif
  return tables;
}

inline std::vector<const ReduceRowKernels*> ReduceRowKernelsHere() {
  std::vector<const ReduceRowKernels*> tables = {&PortableReduceRows()};
#if defined(IMGSEEK_SIMD_X86)
  tables.push_back(&Sse2ReduceRows());
  if (HasAvx2()) tables.push_back(&Avx2ReduceRows());
  if (HasAvx512()) tables.push_back(&Avx512ReduceRows());
#endif
#if defined(IMGSEEK_SIMD_NEON)
  tables.push_back(&NeonReduceRows());
#endif
  return tables;
}

}  // namespace imgseek::test
