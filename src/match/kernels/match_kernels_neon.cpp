// The NEON table of aarch64 builds: Advanced SIMD is part of every aarch64 processor, so no
// probe is needed.
#include "base/simd/isa_neon.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {

const MatchKernels& NeonMatchKernels() {
  static const MatchKernels table = {"neon",
                                     Neon::kBytes,
                                     DotProductWith<Neon>,
                                     CorrelateBlocksWith<Neon>,
                                     ScoreRowWith<Neon>,
                                     PairRowNeon,
                                     ModeScoreRowWith<Neon>,
                                     SlideLaneSums<Neon>,
                                     LaneWindowRow<Neon>,
                                     MayReachRow<Neon>,
                                     nullptr,
                                     nullptr,
                                     PartialBoundRow<Neon>,
                                     CellBoundRow<Neon>};
  return table;
}

}  // namespace imgseek
