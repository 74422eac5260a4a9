/*
 * Checks that sixteen threads calling HasAvx2 together each get the answer ProbeAvx2 gave
 * beforehand, and that ProbedKernelLevel agrees with the single probes. On x86 the expected level
 * is the highest one probed, down to kSse2, and a higher level must imply the lower ones. The NEON
 * and portable builds each expect one fixed level.
 */
#include "base/cpu_features.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/kernel_choice.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {
namespace {

TEST(Probe, RacingFirstCallsAgreeWithTheRawProbe) {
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
  // Asked from the top down: a processor with VNNI also has AVX2, yet must get kAvx512Vnni.
  const KernelLevel wanted = ProbeAvx512Vnni() ? KernelLevel::kAvx512Vnni
                             : ProbeAvx512()   ? KernelLevel::kAvx512
                             : raw             ? KernelLevel::kAvx2
                                               : KernelLevel::kSse2;
  EXPECT_EQ(wanted, ProbedKernelLevel());
  EXPECT_TRUE(raw || !ProbeAvx512()) << "AVX-512 without AVX2";
  EXPECT_TRUE(ProbeAvx512() || !ProbeAvx512Vnni()) << "VNNI without AVX-512";
#elif defined(IMGSEEK_SIMD_NEON)
  EXPECT_FALSE(raw) << "AVX2 on an aarch64 processor";
  EXPECT_FALSE(ProbeAvx512()) << "AVX-512 on an aarch64 processor";
  EXPECT_FALSE(ProbeAvx512Vnni()) << "VNNI on an aarch64 processor";
  EXPECT_EQ(KernelLevel::kNeon, ProbedKernelLevel());
#else
  EXPECT_EQ(KernelLevel::kPortable, ProbedKernelLevel());
#endif
}

}  // namespace
}  // namespace imgseek
