// The thread team: every item runs exactly once, slots stay below the thread count and belong
// to one thread each within a call, concurrent callers do not mix their items, and a call
// returns although some workers never got to run.
#include "base/parallel_for.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace imgseek {
namespace {

TEST(ParallelFor, EveryItemOnceWithSlotsBelowTheThreadCount) {
  for (std::int32_t threads : {1, 2, 3, 8, 40}) {
    for (std::int32_t items : {0, 1, 2, 7, 100, 1000}) {
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(items));
      std::vector<std::atomic<int>> slotThread(static_cast<std::size_t>(threads));
      std::atomic<bool> slotShared{false}, slotTooHigh{false};
      std::mutex owners;
      std::vector<std::thread::id> owner(static_cast<std::size_t>(threads));
      auto body = [&](std::int32_t item, std::int32_t slot) {
        runs[static_cast<std::size_t>(item)].fetch_add(1);
        if (slot < 0 || slot >= threads) {
          slotTooHigh = true;
          return;
        }
        std::lock_guard<std::mutex> lock(owners);
        auto& o = owner[static_cast<std::size_t>(slot)];
        if (o == std::thread::id()) o = std::this_thread::get_id();
        else if (o != std::this_thread::get_id()) slotShared = true;
      };
      ParallelFor(items, threads, body);
      for (std::int32_t i = 0; i < items; ++i)
        ASSERT_EQ(1, runs[static_cast<std::size_t>(i)].load())
            << items << " items, " << threads << " threads, item " << i;
      EXPECT_FALSE(slotTooHigh);
      EXPECT_FALSE(slotShared) << "one slot, one thread";
    }
  }
}

TEST(ParallelFor, ConcurrentCallersKeepTheirOwnItems) {
  constexpr int kCallers = 6, kRounds = 50, kItems = 64;
  std::atomic<int> wrong{0};
  std::vector<std::thread> callers;
  for (int c = 0; c < kCallers; ++c)
    callers.emplace_back([&, c] {
      for (int r = 0; r < kRounds; ++r) {
        std::vector<std::atomic<int>> seen(kItems);
        auto body = [&](std::int32_t item, std::int32_t) {
          seen[static_cast<std::size_t>(item)].fetch_add(1);
        };
        ParallelFor(kItems, 1 + (c + r) % 5, body);
        for (auto& s : seen) wrong += s.load() != 1;
      }
    });
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(0, wrong.load());
}

TEST(ParallelFor, TheCallerFinishesAloneWhenNoWorkerComes) {
  // Many more threads asked than the machine runs at once, and items that the caller alone can
  // finish: the call must return with every item done, whatever the workers do.
  std::atomic<int> done{0};
  auto body = [&](std::int32_t, std::int32_t) { done.fetch_add(1); };
  ParallelFor(3, 64, body);
  EXPECT_EQ(3, done.load());
}

}  // namespace
}  // namespace imgseek
