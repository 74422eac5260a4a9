// Test-only allocation failures: this test program replaces the global operator new (every
// form), and the decoder's allocator asks the same gate. While armed, the gate counts every
// allocation on every thread and fails the one numbered FailAt (1-based), as exhausted memory
// would: operator new throws std::bad_alloc, its nothrow forms and the decoder return null.
#pragma once

#include <cstdint>

namespace imgseek::test {

struct AllocationCounts {
  std::int64_t allocations = 0;       // made while armed, the failed one included
  std::int64_t failed = 0;            // 0 or 1
  std::int64_t failedInParallel = 0;  // the failed one came from another thread than the arming one
};

// With this failAt every allocation made on another thread than the arming one fails, and every
// one on the arming thread succeeds.
constexpr std::int64_t kFailOffThread = -2;

// Arms the gate (failAt 0 only counts) and routes the decoder's allocations through it.
void ArmAllocationGate(std::int64_t failAt);
AllocationCounts DisarmAllocationGate();

// C++ blocks obtained through operator new and not yet given back.
std::int64_t LiveCppAllocations();

}  // namespace imgseek::test
