// Each worker of the team kept to one processor of those the thread may use: the index-th,
// counting round, and left free where only one is allowed; and where a thread's processor comes
// among those it may use.
#include "base/worker_processor.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>

#include <thread>
#include <vector>

namespace imgseek {
namespace {

std::vector<int> Allowed() {
  cpu_set_t set;
  CPU_ZERO(&set);
  sched_getaffinity(0, sizeof set, &set);
  std::vector<int> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
  return cpus;
}

// What KeepWorkerToOneProcessor(index) leaves a fresh thread with, the caller's mask unchanged.
std::vector<int> KeptTo(std::int32_t index) {
  std::vector<int> cpus;
  std::thread([&] {
    KeepWorkerToOneProcessor(index);
    cpus = Allowed();
  }).join();
  return cpus;
}

TEST(WorkerProcessor, TheIndexthAllowedProcessorCountingRound) {
  const std::vector<int> allowed = Allowed();
  if (allowed.size() < 2) GTEST_SKIP() << "one processor: nothing to choose";
  const std::int32_t count = static_cast<std::int32_t>(allowed.size());
  for (std::int32_t index : {0, 1, count - 1, count, count + 1, 3 * count + 2}) {
    EXPECT_EQ(std::vector<int>{allowed[static_cast<std::size_t>(index % count)]}, KeptTo(index)) << "worker " << index;
  }
  EXPECT_EQ(allowed, Allowed()) << "the calling thread is left as it was";
}

TEST(WorkerProcessor, PositionOfTheProcessorAmongTheAllowed) {
  // On a thread allowed every other processor, so that a position is not a processor's number.
  const std::vector<int> allowed = Allowed();
  std::vector<int> some;
  for (std::size_t i = 1; i < allowed.size(); i += 2) some.push_back(allowed[i]);
  if (some.empty()) GTEST_SKIP() << "one processor";
  std::thread([&] {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu : some) CPU_SET(cpu, &set);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof set, &set));
    // The thread may move between the looks: take a sample where it ran on one processor.
    for (int attempt = 0; attempt < 1000; ++attempt) {
      const int before = sched_getcpu();
      const std::int32_t position = ProcessorPosition();
      if (sched_getcpu() != before) continue;
      ASSERT_GE(position, 0);
      ASSERT_LT(position, static_cast<std::int32_t>(some.size()));
      EXPECT_EQ(before, some[static_cast<std::size_t>(position)]);
      return;
    }
    GTEST_SKIP() << "the thread never stayed on one processor";
  }).join();
}

TEST(WorkerProcessor, LeftAsItIsOnOneProcessor) {
  const std::vector<int> allowed = Allowed();
  std::vector<int> after;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(allowed.back(), &one);
    ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
    KeepWorkerToOneProcessor(5);
    after = Allowed();
  }).join();
  EXPECT_EQ(std::vector<int>{allowed.back()}, after);
}

}  // namespace
}  // namespace imgseek

#endif
