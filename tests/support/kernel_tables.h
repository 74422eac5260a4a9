// The kernel tables this processor can run, for tests that compare every table with the plain
// definitions.
#pragma once

#include <vector>

#include "base/cpu_features.h"
#include "match/match_kernels.h"

namespace imgseek::test {

inline std::vector<const MatchKernels*> MatchKernelsHere() {
  std::vector<const MatchKernels*> tables = {&Sse2MatchKernels()};
  if (HasAvx2()) tables.push_back(&Avx2MatchKernels());
  return tables;
}

}  // namespace imgseek::test
