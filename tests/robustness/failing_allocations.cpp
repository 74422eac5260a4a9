/*
 * Replaces the global operator new and delete so that a test can make a chosen allocation fail.
 * The new forms end in Allocate or AllocateAligned, which ask GateAdmits before taking memory, and
 * the decoder's allocator asks the same gate through DecoderGate. A test arms the gate, makes its
 * call and disarms it to collect the counts. The count of live C++ blocks runs on whether or not
 * the gate is armed.
 */
#include "failing_allocations.h"

#include <omp.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "decode/decoder_allocator.h"

namespace imgseek::test {
namespace {

std::atomic<bool> armed{false};
std::atomic<std::int64_t> counted{0};
std::atomic<std::int64_t> failAt{0};
std::atomic<std::int64_t> failed{0};
std::atomic<std::int64_t> failedInParallel{0};
// Not atomic: it is written before the release store to armed and read only after an acquire load
// has seen true.
std::thread::id armingThread;
std::atomic<std::int64_t> live{0};

std::atomic<bool> offThreadOnly{false};

bool GateAdmits() {
  if (!armed.load(std::memory_order_acquire)) return true;
  // This mode returns before counted is advanced, so allocations stays 0 and failed can grow past
  // 1.
  if (offThreadOnly.load(std::memory_order_relaxed)) {
    if (std::this_thread::get_id() == armingThread) return true;
    failed.fetch_add(1);
    failedInParallel.fetch_add(1);
    return false;
  }
  // fetch_add returns the old value, so the first allocation gets n = 1. With failAt 3 the third
  // fails and the fourth passes; with 0 none matches.
  const std::int64_t n = counted.fetch_add(1) + 1;
  if (n != failAt.load()) return true;
  failed.fetch_add(1);
  // Off the arming thread: inside the work a call spread over its threads.
  if (std::this_thread::get_id() != armingThread) failedInParallel.fetch_add(1);
  return false;
}

bool DecoderGate(std::size_t) { return GateAdmits(); }

void* Allocate(std::size_t size, bool mayThrow) {
  // malloc(0) may return null, which would read as exhausted memory, so an empty request takes one
  // byte.
  void* block = GateAdmits() ? std::malloc(size == 0 ? 1 : size) : nullptr;
  if (block == nullptr) {
    if (mayThrow) throw std::bad_alloc();
    return nullptr;
  }
  live.fetch_add(1);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment, bool mayThrow) {
  const std::size_t a = static_cast<std::size_t>(alignment);
  // The size is rounded up to a multiple of the alignment, as aligned_alloc expects: 100 bytes at
  // 64 become 128.
  void* block = GateAdmits() ? std::aligned_alloc(a, (size + a - 1) / a * a) : nullptr;
  if (block == nullptr) {
    if (mayThrow) throw std::bad_alloc();
    return nullptr;
  }
  live.fetch_add(1);
  return block;
}

// free takes blocks from both malloc and aligned_alloc, so every delete form can end here. Null
// returns early to keep live balanced.
void Release(void* block) noexcept {
  if (block == nullptr) return;
  live.fetch_sub(1);
  std::free(block);
}

}  // namespace

void ArmAllocationGate(std::int64_t failAtAllocation) {
  counted = 0;
  failed = 0;
  failedInParallel = 0;
  armingThread = std::this_thread::get_id();
  offThreadOnly = failAtAllocation == kFailOffThread;
  failAt = failAtAllocation;
  SetDecoderAllocationFilter(DecoderGate);
  // Armed last, so that a thread that sees the gate armed also sees the reset counters and the new
  // mode.
  armed.store(true, std::memory_order_release);
}

AllocationCounts DisarmAllocationGate() {
  armed.store(false, std::memory_order_release);
  SetDecoderAllocationFilter(nullptr);
  return {counted.load(), failed.load(), failedInParallel.load()};
}

std::int64_t LiveCppAllocations() { return live.load(); }

}  // namespace imgseek::test

using imgseek::test::Allocate;
using imgseek::test::AllocateAligned;
using imgseek::test::Release;

void* operator new(std::size_t size) { return Allocate(size, true); }
void* operator new[](std::size_t size) { return Allocate(size, true); }
// Must return null on failure, since an exception leaving a noexcept function ends the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size, false);
}
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAligned(size, a, true); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAligned(size, a, true);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a, false);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a, false);
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Release(p); }
