/*
 * Works out once which processors the process may use and pins threads to single members of that
 * set. The set sits in a function-local static, whose initialisation is thread-safe, so pinning
 * done later does not change it. On Linux it holds processor numbers, which pinning and the
 * position lookup both need; elsewhere it holds a count alone and those two functions are stubs.
 */
#include "base/worker_processor.h"

#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#include <unistd.h>
#elif defined(_WIN32)
#include <windows.h>
#endif

namespace imgseek {
namespace {

#if defined(__linux__)

// The process's processors and the calling thread's. sched_getaffinity(0) would be the calling
// thread's alone; the main thread's id is the process's.
ProcessorSet ReadTeamProcessors() {
  cpu_set_t all, own;
  CPU_ZERO(&all);
  CPU_ZERO(&own);
  const bool process = sched_getaffinity(getpid(), sizeof all, &all) == 0;
  const bool thread = sched_getaffinity(0, sizeof own, &own) == 0;
  // The mask all starts zeroed, so if only the thread's read succeeds, the union is that thread's
  // set.
  if (thread) CPU_OR(&all, &all, &own);
  ProcessorSet set;
  if (process || thread)
    for (int cpu = 0; cpu < CPU_SETSIZE && set.count < ProcessorSet::kMost; ++cpu)
      if (CPU_ISSET(cpu, &all)) set.cpus[set.count++] = static_cast<std::int16_t>(cpu);
  set.numbered = set.count > 0;
  // Unreadable (more processors than a cpu_set_t holds): the machine's count, workers left free.
  if (set.count == 0)
    set.count = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  return set;
}

#else

ProcessorSet ReadTeamProcessors() {
  ProcessorSet set;
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  // Each step clears the lowest set bit, so a mask of binary 1011 counts 3.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    for (; process != 0; process &= process - 1) ++set.count;
#endif
  // hardware_concurrency may return 0 when it cannot tell; the last clamp makes that 1.
  if (set.count == 0) set.count = static_cast<std::int32_t>(std::thread::hardware_concurrency());
  if (set.count > ProcessorSet::kMost) set.count = ProcessorSet::kMost;
  if (set.count < 1) set.count = 1;
  return set;
}

#endif

}  // namespace

const ProcessorSet& TeamProcessors() {
  static const ProcessorSet set = ReadTeamProcessors();
  return set;
}

#if defined(__linux__)

void KeepWorkerToOneProcessor(const ProcessorSet& set, std::int32_t index) {
  if (!set.numbered) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  // With 4 processors, index 5 wraps to cpus[1]. A negative index would give a negative subscript.
  CPU_SET(set.cpus[index % set.count], &one);
  if (sched_setaffinity(0, sizeof one, &one) == 0) return;
  cpu_set_t all;
  CPU_ZERO(&all);
  for (std::int32_t i = 0; i < set.count; ++i) CPU_SET(set.cpus[i], &all);
  sched_setaffinity(0, sizeof all, &all);  // refused too: the thread stays as it started
}

std::int32_t ProcessorPosition(const ProcessorSet& set) {
  const int current = sched_getcpu();
  if (current < 0 || !set.numbered) return 0;
  // Relies on ascending cpus: among 2, 4 and 6, processor 4 gives 1, while 7 passes the end and
  // gives 0.
  std::int32_t position = 0;
  while (position < set.count && set.cpus[position] < current) ++position;
  return position < set.count ? position : 0;
}

#else

void KeepWorkerToOneProcessor(const ProcessorSet&, std::int32_t) {}

std::int32_t ProcessorPosition(const ProcessorSet&) { return 0; }

#endif

}  // namespace imgseek
