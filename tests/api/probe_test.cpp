#include "api/probe.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace imgseek {
namespace {

TEST(Probe, RacingFirstCallsAgreeWithTheRawProbe) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) threads.emplace_back(EnsureProbed);
  for (auto& t : threads) t.join();
  const bool forcedOffBefore = Avx2ForcedOff();
  ForceAvx2Off(false);
  EXPECT_EQ(ProbeAvx2(), Avx2Available());
  ForceAvx2Off(true);
  EXPECT_FALSE(Avx2Available());
  EXPECT_TRUE(Avx2ForcedOff());
  ForceAvx2Off(false);
  EXPECT_EQ(ProbeAvx2(), Avx2Available());
  ForceAvx2Off(forcedOffBefore);
}

}  // namespace
}  // namespace imgseek
