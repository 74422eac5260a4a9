// The AVX-512 table: the AVX2 table with the across-placements kernel, the pairing of source
// rows and the lanes' window sums in 512-bit vectors. Only this unit, the AVX-512 pairing and
// the AVX-512 transforms are built for AVX-512, and they are reached only where HasAvx512()
// holds.
#include "base/simd/isa_avx2.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"
#include "match/kernels/pair_rows.h"
#include "match/kernels/short_windows_avx512.h"

namespace imgseek {

const MatchKernels& Avx512MatchKernels() {
  static const MatchKernels table = [] {
    MatchKernels t = Avx2MatchKernels();
    t.name = "avx512";
    t.correlate = CorrelateBlocksWith<Avx512>;
    t.pair = PairRowAvx512;
    t.slideLanes = SlideLaneSums<Avx512>;
    t.laneRow = LaneWindowRow<Avx512Windows>;
    t.mayReach = MayReachRow<Avx512>;
    // The cells' sums in 512-bit vectors (plain loops), the last step in the AVX2 traits'
    // vectors of doubles.
    t.cellBound = CellBoundRow<Avx2>;
    return t;
  }();
  return table;
}

}  // namespace imgseek
