// The sanitizer suite's second run sets IMGSEEK_TEST_FORCE_SSE2=1; this shows that the switch
// reaches the kernel selection, so that run really covers the SSE2 kernel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "api/probe.h"

namespace imgseek {
namespace {

TEST(ForcedSse2Switch, DecidesTheKernel) {
  EnsureProbed();
  const char* force = std::getenv("IMGSEEK_TEST_FORCE_SSE2");
  if (force != nullptr && std::strcmp(force, "1") == 0) {
    EXPECT_FALSE(Avx2Available());
  } else {
    EXPECT_EQ(ProbeAvx2(), Avx2Available());
  }
}

}  // namespace
}  // namespace imgseek
