#include "base/rows_on_demand.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "base/cpu_relax.h"
#include "base/parallel_for.h"
#include "base/thread_team.h"

namespace imgseek {
namespace {

constexpr std::uint8_t kNotStarted = 0, kBeingMade = 1, kMade = 2;

// A waiter spins: a block takes microseconds, and a maker that lost its processor gets it back no
// sooner for a waiter that yields (each worker keeps to a processor of its own), while a waiter
// that yields may wait a whole time slice behind another process to run again, holding its
// band. Only past 2 ms, when maker and waiter may share a processor, does it yield.
constexpr auto kSpinFor = std::chrono::milliseconds(2);

void WaitUntilMade(const std::atomic<std::uint8_t>& state) {
  std::chrono::steady_clock::time_point since{};
  for (std::uint32_t spins = 0; state.load(std::memory_order_acquire) != kMade; ++spins) {
    if (spins % 1024 != 1023) {
      CpuRelax();
      continue;
    }
    const auto now = std::chrono::steady_clock::now();
    if (since == std::chrono::steady_clock::time_point{}) since = now;
    else if (now - since > kSpinFor) std::this_thread::yield();
  }
}

}  // namespace

RowsOnDemand::RowsOnDemand(std::int32_t height)
    : height_(std::max(height, 0)), blocks_((height_ + kBlockRows - 1) / kBlockRows),
      states_(new std::atomic<std::uint8_t>[static_cast<std::size_t>(blocks_)]()) {}

void RowsOnDemand::Ready(std::int32_t first, std::int32_t end) noexcept {
  first = std::max(first, 0), end = std::min(end, height_);
  if (first >= end) return;
  const std::int32_t from = first / kBlockRows, to = (end - 1) / kBlockRows + 1;
  for (std::int32_t b = from; b < to; ++b) {
    std::atomic<std::uint8_t>& state = states_[static_cast<std::size_t>(b)];
    std::uint8_t expected = kNotStarted;
    if (state.load(std::memory_order_relaxed) != kNotStarted ||
        !state.compare_exchange_strong(expected, kBeingMade, std::memory_order_relaxed))
      continue;
    MakeRows(b * kBlockRows, std::min(height_, (b + 1) * kBlockRows));
    state.store(kMade, std::memory_order_release);
  }
  for (std::int32_t b = from; b < to; ++b) WaitUntilMade(states_[static_cast<std::size_t>(b)]);
}

void RowsOnDemand::ReadyOnTeam(std::int32_t first, std::int32_t end,
                               std::int32_t threads) noexcept {
  first = std::max(first, 0), end = std::min(end, height_);
  if (first >= end) return;
  const std::int32_t from = first / kBlockRows, to = (end - 1) / kBlockRows + 1;
  auto block = [&](std::int32_t i, std::int32_t) {
    const std::int32_t b = from + i;
    Ready(std::max(first, b * kBlockRows), std::min(end, (b + 1) * kBlockRows));
  };
  ParallelFor(to - from, std::min(TeamSize(threads), to - from), block);
}

}  // namespace imgseek
