/*
 * Both functions count only processors set in the calling thread's affinity mask, so a position
 * from one is a valid index for the other.
 */
#include "base/worker_processor.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace imgseek {

#if defined(__linux__)

void KeepWorkerToOneProcessor(std::int32_t index) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  const int count = CPU_COUNT(&allowed);
  if (count < 2) return;
  // With processors 2, 5 and 7 allowed, index 4 gives 4 % 3 = 1: the scan passes 2 and settles on
  // 5.
  int wanted = static_cast<int>(index % count);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed) || wanted-- > 0) continue;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof one, &one);  // refused: the worker stays free to move
    return;
  }
}

std::int32_t ProcessorPosition() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  const int current = sched_getcpu();
  if (current < 0 || current >= CPU_SETSIZE || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  std::int32_t position = 0;
  // Running on 5 with 2, 5 and 7 allowed gives 1.
  for (int cpu = 0; cpu < current; ++cpu) position += CPU_ISSET(cpu, &allowed) ? 1 : 0;
  return position;
}

#else

void KeepWorkerToOneProcessor(std::int32_t) {}

std::int32_t ProcessorPosition() { return 0; }

#endif

}  // namespace imgseek
