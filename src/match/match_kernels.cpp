/*
 * Picks the kernel table on the first call and keeps it afterwards.
 */
#include "match/match_kernels.h"

#include "base/cpu_features.h"

namespace imgseek {

const MatchKernels& ActiveMatchKernels() {
  static const MatchKernels& active = HasAvx2() ? Avx2MatchKernels() : Sse2MatchKernels();
  return active;
}

}  // namespace imgseek
