// The AVX2 table; this unit and nothing else is built with -mavx2, and it is reached only
// where HasAvx2() holds.
#include "base/simd/isa_avx2.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

const MatchKernels& Avx2MatchKernels() {
  static const MatchKernels table = {"avx2",
                                     Avx2::kBytes,
                                     DotProductWith<Avx2>,
                                     CorrelateBlocksWith<Avx2>,
                                     ScoreRowWith<Avx2>,
                                     PairRowSse2,
                                     ModeScoreRowWith<Avx2>,
                                     SlideLaneSums<Avx2>,
                                     LaneWindowRow<Avx2>,
                                     MayReachRow<Avx2>,
                                     nullptr,
                                     nullptr,
                                     PartialBoundRow<Avx2>,
                                     CellBoundRow<Avx2>};
  return table;
}

}  // namespace imgseek
