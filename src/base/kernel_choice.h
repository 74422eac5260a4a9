// The one choice of kernel tables: the processor is probed once, IMGSEEK_KERNELS may force a
// lower level, and every chooser (the search tables, the transform columns, the edge rows, the
// decoder's rows) takes its table from the level decided here, so all of them agree.
#pragma once

namespace imgseek {

// The table levels. x86 builds climb portable < sse2 < avx2 < avx512 < avx512vnni, aarch64
// builds portable < neon; a layer without a table at a level takes its highest one below it.
enum class KernelLevel { kPortable, kSse2, kAvx2, kAvx512, kAvx512Vnni, kNeon };
constexpr KernelLevel kKernelLevels[] = {KernelLevel::kPortable,   KernelLevel::kSse2,
                                         KernelLevel::kAvx2,       KernelLevel::kAvx512,
                                         KernelLevel::kAvx512Vnni, KernelLevel::kNeon};

// "portable", "sse2", "avx2", "avx512", "avx512vnni", "neon": the values IMGSEEK_KERNELS takes.
const char* KernelLevelName(KernelLevel level);

// The level of a name, exactly as KernelLevelName writes it; false for any other text.
bool ParseKernelLevel(const char* name, KernelLevel& level);

// The highest level this build may run on this processor: x86 builds SSE2 at least (their
// baseline), then AVX2, AVX-512 and AVX-512 VNNI as the processor and operating system allow;
// aarch64 builds NEON; others portable.
KernelLevel ProbedKernelLevel();

// Whether a processor whose highest level is `best` runs `wanted`: portable everywhere, and
// any level of the same climb at or below `best`.
bool RunsKernelLevel(KernelLevel wanted, KernelLevel best);

// `forced` (the text of IMGSEEK_KERNELS, or null) where it names a level that `best` runs,
// else `best`: an unknown name, or one the processor cannot run, is ignored.
KernelLevel ChooseKernelLevel(KernelLevel best, const char* forced);

// The level in use: ChooseKernelLevel(ProbedKernelLevel(), IMGSEEK_KERNELS), decided by the
// first call (thread-safe, once) and read by later ones.
KernelLevel ActiveKernelLevel();

}  // namespace imgseek
