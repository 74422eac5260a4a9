// One call of a table's across-placements kernel, for counting its instructions under an
// emulator (scripts/count-instructions-arm64.sh): two placement rows of `blocks` blocks of 32
// placements, for a w x h template, on pseudo-random pixels. Prints a checksum of the cross
// terms so that the call cannot be left out.
//   imgseek_correlate_once <table name> <w> <h> <blocks>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "match/kernels/correlation_rows.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {
namespace {

const MatchKernels* TableNamed(const char* name) {
  const MatchKernels* tables[] = {
    &PortableMatchKernels(),
#if defined(IMGSEEK_SIMD_X86)
    &Sse2MatchKernels(),
    &Avx2MatchKernels(),
    &Avx512MatchKernels(),
#endif
#if defined(IMGSEEK_SIMD_NEON)
    &NeonMatchKernels(),
#endif
  };
  for (const MatchKernels* t : tables)
    if (std::strcmp(t->name, name) == 0) return t;
  return nullptr;
}

}  // namespace
}  // namespace imgseek

int main(int argc, char** argv) {
  using namespace imgseek;
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <table name> <w> <h> <blocks>\n", argv[0]);
    return 2;
  }
  const MatchKernels* kernels = TableNamed(argv[1]);
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]), blocks = std::atoi(argv[4]);
  if (kernels == nullptr || w < 1 || h < 1 || blocks < 1 ||
      static_cast<long>(w) * h > kMaxLanePixels) {
    std::fprintf(stderr, "no such table, or sizes out of range\n");
    return 2;
  }
  const int rows = 2, tapsPerRow = (w + 1) / 2;
  const std::ptrdiff_t pairStride =
      static_cast<std::ptrdiff_t>(kBlockOutputs) * blocks + 2 * tapsPerRow;
  std::uint32_t seed = 1;
  auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 24; };
  std::vector<std::int32_t> pairs(static_cast<std::size_t>((h + rows - 1) * pairStride));
  for (auto& p : pairs) p = static_cast<std::int32_t>(next() | next() << 16);
  std::vector<std::int32_t> taps(static_cast<std::size_t>(h * tapsPerRow));
  for (auto& t : taps) t = static_cast<std::int32_t>(next() | next() << 16);
  const std::vector<std::uint8_t> active(static_cast<std::size_t>(blocks), 1);
  const std::ptrdiff_t dotStride = static_cast<std::ptrdiff_t>(kBlockOutputs) * blocks;
  std::vector<std::int32_t> dots(static_cast<std::size_t>(rows * dotStride));
  kernels->correlate(pairs.data(), pairStride, taps.data(), tapsPerRow, h, active.data(), blocks,
                     rows, dots.data(), dotStride);
  std::uint64_t sum = 0;
  for (std::int32_t d : dots) sum = sum * 31 + static_cast<std::uint32_t>(d);
  std::printf("%s %dx%d: %d placements, checksum %016llx\n", kernels->name, w, h,
              rows * blocks * kBlockOutputs, static_cast<unsigned long long>(sum));
  return 0;
}
