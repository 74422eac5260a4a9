// The portable table: plain C++, built on every processor; the only table where the build
// knows no vector unit.
#include "base/simd/isa_portable.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/match_kernels_impl.h"
#include "match/kernels/pair_rows.h"

namespace imgseek {
namespace {

// A double a step: ScoreWindow itself, the definition that the vector rows reproduce.
void ScoreRowPortable(const double* sums, const double* squareSums, const std::int32_t* dots,
                      std::int32_t count, const TemplateStats& stats, double* scores) {
  for (std::int32_t i = 0; i < count; ++i)
    scores[i] = ScoreWindow(sums[i], squareSums[i], dots[i], stats);
}

void ModeScoreRowPortable(const double* const* sums, std::int32_t channels, const double* spreads,
                          const double* cross, std::int32_t count, const ModeStats& stats,
                          double* scores) {
  ModeScoreRowPlain(sums, channels, spreads, cross, 0, count, stats, scores);
}

}  // namespace

const MatchKernels& PortableMatchKernels() {
  // 4 bytes: the cost model's rate for one 32-bit lane at a time.
  static const MatchKernels table = {"portable",
                                     4,
                                     DotProductWith<Portable>,
                                     CorrelateBlocksWith<Portable>,
                                     ScoreRowPortable,
                                     PairRowPortable,
                                     ModeScoreRowPortable,
                                     SlideLaneSums<Portable>,
                                     LaneWindowRow<Portable>,
                                     MayReachRow<Portable>,
                                     nullptr,
                                     nullptr,
                                     PartialBoundRow<Portable, false>,
                                     CellBoundRow<Portable, false>};
  return table;
}

}  // namespace imgseek
