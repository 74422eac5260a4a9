// The SSE2 table: the baseline of every x86 build.
#include "base/simd/isa_sse2.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

// The table is built on the first call and every later call returns the same constant object, so
// the reference stays valid while the program runs.
const MatchKernels& Sse2MatchKernels() {
  // Entries are positional and must follow the field order of MatchKernels. The two nulls are quad
  // and correlateBytes, which the VNNI table fills in. PartialBoundRow keeps its default kVectors
  // = true, testing whole vectors of doubles before the scalar tail.
  static const MatchKernels table = {"sse2",
                                     Sse2::kBytes,
                                     DotProductWith<Sse2>,
                                     CorrelateBlocksWith<Sse2>,
                                     ScoreRowWith<Sse2>,
                                     PairRowSse2,
                                     ModeScoreRowWith<Sse2>,
                                     SlideLaneSums<Sse2>,
                                     LaneWindowRow<Sse2>,
                                     MayReachRow<Sse2>,
                                     nullptr,
                                     nullptr,
                                     PartialBoundRow<Sse2>,
                                     CellBoundRow<Sse2>};
  return table;
}

}  // namespace imgseek
