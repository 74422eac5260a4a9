// The kernel tables this processor can run, for tests that compare every table with the plain
// definitions: each layer's table at every level the processor runs (the portable tables
// everywhere, SSE2 to AVX-512 VNNI on x86 as present, NEON on aarch64), each once. Each layer's
// tables are compared whatever IMGSEEK_KERNELS says: the override picks among them, it does not
// hide one from the tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/kernel_choice.h"
#include "decode/reduce_rows.h"
#include "edges/edge_rows.h"
#include "match/fft/fft_transform.h"
#include "match/kernels/match_kernels.h"

namespace imgseek::test {

// The distinct tables that `at` gives for the levels this processor runs, lowest level first.
template <class Table>
std::vector<const Table*> TablesHere(const Table& (*at)(KernelLevel)) {
  std::vector<const Table*> tables;
  for (KernelLevel level : kKernelLevels) {
    if (!RunsKernelLevel(level, ProbedKernelLevel())) continue;
    const Table* table = &at(level);
    if (std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
  }
  return tables;
}

inline std::vector<const MatchKernels*> MatchKernelsHere() { return TablesHere(MatchKernelsAt); }
inline std::vector<const FftColumnKernels*> FftColumnsHere() { return TablesHere(FftColumnsAt); }
inline std::vector<const EdgeRowKernels*> EdgeRowKernelsHere() { return TablesHere(EdgeRowsAt); }
inline std::vector<const ReduceRowKernels*> ReduceRowKernelsHere() {
  return TablesHere(ReduceRowsAt);
}

// A table as the transform path's cost model sees it, which reads nothing but the vector width:
// its choices for 16- and 32-byte vectors can be tested on every processor.
inline MatchKernels CostModelKernels(std::int32_t vectorBytes) {
  MatchKernels table = PortableMatchKernels();
  table.vectorBytes = vectorBytes;
  return table;
}

}  // namespace imgseek::test
