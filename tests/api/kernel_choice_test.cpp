// The one choice of kernel tables: the rule that takes IMGSEEK_KERNELS or ignores it, over a
// table of processors and names, and the choosers of every layer in this process, which agree on
// the level in use. ctest runs this program once under each value of IMGSEEK_KERNELS (and an
// unknown one, and none), since the level is decided once per process.
#include "base/kernel_choice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "decode/reduce_rows.h"
#include "edges/edge_rows.h"
#include "match/fft/fft_transform.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {
namespace {

using L = KernelLevel;

TEST(KernelChoice, NamesReadBackAsTheirLevelsAndNothingElseReads) {
  for (L level : {L::kPortable, L::kSse2, L::kAvx2, L::kAvx512, L::kAvx512Vnni, L::kNeon}) {
    L read = L::kPortable;
    ASSERT_TRUE(ParseKernelLevel(KernelLevelName(level), read)) << KernelLevelName(level);
    EXPECT_EQ(level, read);
  }
  for (const char* other :
       {"", "AVX2", "avx2 ", " sse2", "avx512-vnni", "avx", "sse4", "native", "neon64"}) {
    L read = L::kAvx2;
    EXPECT_FALSE(ParseKernelLevel(other, read)) << "'" << other << "'";
    EXPECT_EQ(L::kAvx2, read) << "'" << other << "' changed the level";
  }
  L read = L::kAvx2;
  EXPECT_FALSE(ParseKernelLevel(nullptr, read));
}

TEST(KernelChoice, AForcedLevelStandsOnlyWhereTheProcessorRunsIt) {
  struct Case {
    L best;
    const char* forced;
    L chosen;
  };
  const Case cases[] = {
      {L::kAvx512Vnni, nullptr, L::kAvx512Vnni},  // nothing forced: the probe's choice
      {L::kAvx512Vnni, "portable", L::kPortable},
      {L::kAvx512Vnni, "sse2", L::kSse2},
      {L::kAvx512Vnni, "avx2", L::kAvx2},
      {L::kAvx512Vnni, "avx512", L::kAvx512},
      {L::kAvx512Vnni, "avx512vnni", L::kAvx512Vnni},
      {L::kAvx512Vnni, "neon", L::kAvx512Vnni},     // another processor's
      {L::kAvx512Vnni, "fastest", L::kAvx512Vnni},  // unknown
      {L::kAvx2, "avx512", L::kAvx2},               // above the processor
      {L::kAvx2, "avx512vnni", L::kAvx2},
      {L::kAvx2, "sse2", L::kSse2},
      {L::kSse2, "avx2", L::kSse2},
      {L::kSse2, "portable", L::kPortable},
      {L::kNeon, "neon", L::kNeon},
      {L::kNeon, "portable", L::kPortable},
      {L::kNeon, "sse2", L::kNeon},
      {L::kNeon, "avx512vnni", L::kNeon},
      {L::kPortable, "sse2", L::kPortable},
      {L::kPortable, "neon", L::kPortable},
      {L::kPortable, "portable", L::kPortable},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.chosen, ChooseKernelLevel(c.best, c.forced))
        << KernelLevelName(c.best) << " forced " << (c.forced ? c.forced : "(none)");
}

// A layer's table at a level is its own or one of a level below it that the processor runs:
// named after that level, or "pairs", the transform columns' form below AVX2.
template <class Table>
void ExpectAtOrBelow(const Table& (*at)(L), const char* layer, L best) {
  for (L level : kKernelLevels) {
    if (!RunsKernelLevel(level, best)) continue;
    const std::string name = at(level).name;
    L named;
    if (name == "pairs") {
      EXPECT_TRUE(level != L::kAvx2 && level != L::kAvx512 && level != L::kAvx512Vnni) << layer;
    } else {
      ASSERT_TRUE(ParseKernelLevel(name.c_str(), named)) << layer << ": " << name;
      EXPECT_TRUE(RunsKernelLevel(named, level))
          << layer << " at " << KernelLevelName(level) << ": " << name;
    }
    if (level == L::kPortable) {
      EXPECT_TRUE(name == "portable" || name == "pairs") << layer << ": " << name;
    }
  }
}

TEST(KernelChoice, EachLayerTakesItsHighestTableAtOrBelowALevel) {
  const L best = ProbedKernelLevel();
  ExpectAtOrBelow(MatchKernelsAt, "search", best);
  ExpectAtOrBelow(FftColumnsAt, "transform columns", best);
  ExpectAtOrBelow(EdgeRowsAt, "edge rows", best);
  ExpectAtOrBelow(ReduceRowsAt, "decoder rows", best);
  // Every level has a search table of its own.
  for (L level : kKernelLevels) {
    if (RunsKernelLevel(level, best)) {
      EXPECT_STREQ(KernelLevelName(level), MatchKernelsAt(level).name);
    }
  }
}

TEST(KernelChoice, EveryChooserTakesTheLevelInUse) {
  const char* forced = std::getenv("IMGSEEK_KERNELS");
  const L active = ActiveKernelLevel();
  EXPECT_EQ(ChooseKernelLevel(ProbedKernelLevel(), forced), active);
  L wanted;
  if (ParseKernelLevel(forced, wanted) && RunsKernelLevel(wanted, ProbedKernelLevel()))
    EXPECT_EQ(wanted, active) << "IMGSEEK_KERNELS=" << forced << " runs here but was not taken";
  else
    EXPECT_EQ(ProbedKernelLevel(), active)
        << "IMGSEEK_KERNELS=" << (forced ? forced : "(unset)") << " should have been ignored";
  EXPECT_EQ(&MatchKernelsAt(active), &ActiveMatchKernels());
  EXPECT_EQ(&FftColumnsAt(active), &ActiveFftColumns());
  EXPECT_EQ(&EdgeRowsAt(active), &ActiveEdgeRows());
  EXPECT_EQ(&ReduceRowsAt(active), &ActiveReduceRows());
}

}  // namespace
}  // namespace imgseek
