// Each worker of the team kept to one processor of the team's set: the index-th, counting
// round, whatever its creator was kept to; where a thread's processor comes among the set; and
// the set is the process's, not the calling thread's.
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

ProcessorSet SetOf(const std::vector<int>& cpus) {
  ProcessorSet set;
  for (int cpu : cpus) set.cpus[set.count++] = static_cast<std::int16_t>(cpu);
  set.numbered = true;
  return set;
}

void KeepTo(int cpu) {
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  ASSERT_EQ(0, sched_setaffinity(0, sizeof one, &one));
}

// What KeepWorkerToOneProcessor(set, index) leaves a fresh thread with, the caller's mask
// unchanged; the thread starts kept to `startOn` when that is not negative.
std::vector<int> KeptTo(const ProcessorSet& set, std::int32_t index, int startOn = -1) {
  std::vector<int> cpus;
  std::thread([&] {
    if (startOn >= 0) KeepTo(startOn);
    KeepWorkerToOneProcessor(set, index);
    cpus = Allowed();
  }).join();
  return cpus;
}

TEST(WorkerProcessor, TheIndexthAllowedProcessorCountingRound) {
  const std::vector<int> allowed = Allowed();
  if (allowed.size() < 2) GTEST_SKIP() << "one processor: nothing to choose";
  const std::int32_t count = static_cast<std::int32_t>(allowed.size());
  for (std::int32_t index : {0, 1, count - 1, count, count + 1, 3 * count + 2}) {
    EXPECT_EQ(std::vector<int>{allowed[static_cast<std::size_t>(index % count)]},
              KeptTo(SetOf(allowed), index))
        << "worker " << index;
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
      const std::int32_t position = ProcessorPosition(SetOf(some));
      if (sched_getcpu() != before) continue;
      ASSERT_GE(position, 0);
      ASSERT_LT(position, static_cast<std::int32_t>(some.size()));
      EXPECT_EQ(before, some[static_cast<std::size_t>(position)]);
      return;
    }
    GTEST_SKIP() << "the thread never stayed on one processor";
  }).join();
}

TEST(WorkerProcessor, AWorkerLeavesTheOneProcessorItsCreatorWasKeptTo) {
  // A new thread starts with its creator's allowed set; kept to the last processor, a worker
  // asked for the set's first moves there, and one asked for a set of one processor takes it.
  const std::vector<int> allowed = Allowed();
  if (allowed.size() < 2) GTEST_SKIP() << "one processor";
  EXPECT_EQ(std::vector<int>{allowed.front()}, KeptTo(SetOf(allowed), 0, allowed.back()));
  EXPECT_EQ(std::vector<int>{allowed[1]}, KeptTo(SetOf(allowed), 1, allowed.back()));
  EXPECT_EQ(std::vector<int>{allowed.front()}, KeptTo(SetOf({allowed.front()}), 7, allowed.back()));
  ProcessorSet countOnly;  // the processors could not be read: the thread is left as it is
  countOnly.count = 4;
  EXPECT_EQ(std::vector<int>{allowed.back()}, KeptTo(countOnly, 1, allowed.back()));
}

TEST(WorkerProcessor, TheTeamsProcessorsAreThoseOfTheProcess) {
  // This test's thread is the main one, kept to nothing: the team's set holds all it may use,
  // whichever thread asked first.
  const std::vector<int> allowed = Allowed();
  std::vector<int> team;
  std::thread([&] {
    KeepTo(allowed.back());
    const ProcessorSet& set = TeamProcessors();
    team.assign(set.cpus, set.cpus + set.count);
  }).join();
  EXPECT_EQ(allowed, team);
}

}  // namespace
}  // namespace imgseek

#endif
