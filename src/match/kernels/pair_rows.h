// The row pairings of the kernel tables (PairRowFn in correlation_rows.h): one per instruction
// set, each compiled only where its table is.
#pragma once

#include <cstdint>

namespace imgseek {

void PairRowPortable(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                     std::int32_t* pairs);
#if defined(IMGSEEK_SIMD_X86)
void PairRowSse2(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                 std::int32_t* pairs);
// Only where HasAvx512() holds.
void PairRowAvx512(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                   std::int32_t* pairs);
#endif
#if defined(IMGSEEK_SIMD_NEON)
void PairRowNeon(const std::uint8_t* row, std::int32_t available, std::int32_t count,
                 std::int32_t* pairs);
#endif

}  // namespace imgseek
