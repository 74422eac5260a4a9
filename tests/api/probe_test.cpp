#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "match/kernels/match_kernels.h"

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
#if defined(IMGSEEK_SIMD_X86)
  const MatchKernels* wanted = ProbeAvx512Vnni() ? &Avx512VnniMatchKernels()
                               : ProbeAvx512()    ? &Avx512MatchKernels()
                               : raw              ? &Avx2MatchKernels()
                                                  : &Sse2MatchKernels();
  EXPECT_EQ(wanted, &ActiveMatchKernels());
  EXPECT_TRUE(raw || !ProbeAvx512()) << "AVX-512 without AVX2";
  EXPECT_TRUE(ProbeAvx512() || !ProbeAvx512Vnni()) << "VNNI without AVX-512";
#elif defined(IMGSEEK_SIMD_NEON)
  EXPECT_FALSE(raw) << "AVX2 on an aarch64 processor";
  EXPECT_FALSE(ProbeAvx512()) << "AVX-512 on an aarch64 processor";
  EXPECT_FALSE(ProbeAvx512Vnni()) << "VNNI on an aarch64 processor";
  EXPECT_EQ(&NeonMatchKernels(), &ActiveMatchKernels());
#else
  EXPECT_EQ(&PortableMatchKernels(), &ActiveMatchKernels());
#endif
}

}  // namespace
}  // namespace imgseek
