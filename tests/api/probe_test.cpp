#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "match/match_kernels.h"

namespace imgseek {
namespace {

TEST(Probe, RacingFirstCallsAgreeWithTheRawProbeAndChooseTheTable) {
  std::vector<std::thread> threads;
  std::atomic<int> agreeing{0};
  const bool raw = ProbeAvx2();
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&] {
      if (HasAvx2() == raw) agreeing.fetch_add(1);
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(16, agreeing.load());
  EXPECT_EQ(raw ? &Avx2MatchKernels() : &Sse2MatchKernels(), &ActiveMatchKernels());
}

}  // namespace
}  // namespace imgseek
