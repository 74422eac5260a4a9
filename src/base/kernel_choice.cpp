/*
 * Settles which kernel level the process uses: the probed level is the ceiling, and a name from
 * the environment can replace it only if that ceiling runs it. The result is kept after the first
 * call.
 */
#include "base/kernel_choice.h"

#include <cstdlib>
#include <cstring>

#include "base/cpu_features.h"

namespace imgseek {
namespace {

// Indexed by the enum's value, so the order must match KernelLevel: entry 2 is "avx2" because
// kAvx2 is 2.
constexpr const char* kNames[] = {"portable", "sse2", "avx2", "avx512", "avx512vnni", "neon"};
constexpr int kLevels = sizeof kNames / sizeof kNames[0];

// Relies on the x86 levels being adjacent in the enum; kNeon comes after them and so falls
// outside.
bool OnX86Climb(KernelLevel level) {
  return level >= KernelLevel::kSse2 && level <= KernelLevel::kAvx512Vnni;
}

}  // namespace

const char* KernelLevelName(KernelLevel level) {
  const int i = static_cast<int>(level);
  return i >= 0 && i < kLevels ? kNames[i] : "portable";
}

bool ParseKernelLevel(const char* name, KernelLevel& level) {
  if (name == nullptr) return false;
  for (int i = 0; i < kLevels; ++i)
    if (std::strcmp(name, kNames[i]) == 0) {
      level = static_cast<KernelLevel>(i);
      return true;
    }
  return false;
}

KernelLevel ProbedKernelLevel() {
#if defined(IMGSEEK_SIMD_X86)
  return HasAvx512Vnni() ? KernelLevel::kAvx512Vnni
         : HasAvx512()   ? KernelLevel::kAvx512
         : HasAvx2()     ? KernelLevel::kAvx2
                         : KernelLevel::kSse2;
#elif defined(IMGSEEK_SIMD_NEON)
  return KernelLevel::kNeon;
#else
  return KernelLevel::kPortable;
#endif
}

bool RunsKernelLevel(KernelLevel wanted, KernelLevel best) {
  if (wanted == KernelLevel::kPortable || wanted == best) return true;
  // With best kAvx2, kSse2 passes and kAvx512 fails; with best kNeon, kSse2 fails although its
  // value is lower.
  return OnX86Climb(wanted) && OnX86Climb(best) && wanted <= best;
}

KernelLevel ChooseKernelLevel(KernelLevel best, const char* forced) {
  KernelLevel wanted;
  // wanted is set only when parsing succeeds, so the parse must stay first in the condition.
  return ParseKernelLevel(forced, wanted) && RunsKernelLevel(wanted, best) ? wanted : best;
}

KernelLevel ActiveKernelLevel() {
  // A function-local static is initialised once, and concurrent first callers wait for it; the
  // environment is read there only, so a later change of it changes nothing.
  static const KernelLevel active =
      ChooseKernelLevel(ProbedKernelLevel(), std::getenv("IMGSEEK_KERNELS"));
  return active;
}

}  // namespace imgseek
