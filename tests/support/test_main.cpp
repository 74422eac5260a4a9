// The test programs' main. IMGSEEK_TEST_FORCE_SSE2=1 switches the AVX2 kernel off for the whole
// run, so that one suite covers the SSE2 path on an AVX2 machine. Only the test programs read
// this variable; the library reads no environment of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "api/probe.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const char* forceSse2 = std::getenv("IMGSEEK_TEST_FORCE_SSE2");
  if (forceSse2 != nullptr && std::strcmp(forceSse2, "1") == 0) imgseek::ForceAvx2Off(true);
  return RUN_ALL_TESTS();
}
