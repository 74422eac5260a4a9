#include "base/time_slice.h"

#include <cstdint>

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#endif

namespace imgseek {

#if defined(__linux__)
namespace {

constexpr std::int64_t kLookEveryNs = 200000;
constexpr std::int64_t kSliceBudgetNs = 2000000;

std::int64_t Nanoseconds(clockid_t clock) {
  timespec t;
  clock_gettime(clock, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Times this thread has left its processor, by its own wait or by the scheduler.
long Switches() {
  rusage u;
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_nvcsw + u.ru_nivcsw;
}

struct SliceWatch {
  std::int64_t wall = -1;       // at the last look
  std::int64_t cpu = 0;         // the thread's processor time at the last look
  long switches = 0;            // at the last look
  std::int64_t sliceStart = 0;  // processor time when the thread is taken to have come back
};

thread_local SliceWatch watch;

}  // namespace

void StepAsideNearSliceEnd() {
  const std::int64_t wall = Nanoseconds(CLOCK_MONOTONIC);
  if (watch.wall >= 0 && wall - watch.wall < kLookEveryNs) return;
  const std::int64_t cpu = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  const long switches = Switches();
  // Off the processor since the last look: the new slice began after it; counting from the last
  // look errs towards stepping aside early.
  if (watch.wall < 0) watch.sliceStart = cpu;
  else if (switches != watch.switches) watch.sliceStart = watch.cpu;
  watch.wall = wall;
  watch.cpu = cpu;
  watch.switches = switches;
  if (cpu - watch.sliceStart < kSliceBudgetNs) return;
  sched_yield();
  watch.wall = Nanoseconds(CLOCK_MONOTONIC);
  watch.cpu = watch.sliceStart = Nanoseconds(CLOCK_THREAD_CPUTIME_ID);
  watch.switches = Switches();
}

#else

void StepAsideNearSliceEnd() {}

#endif

}  // namespace imgseek
