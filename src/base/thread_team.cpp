#include "base/thread_team.h"

#include <omp.h>

#include <atomic>

#if defined(_WIN32)
#include <process.h>
#define IMGSEEK_PROCESS_ID() _getpid()
#else
#include <unistd.h>
#define IMGSEEK_PROCESS_ID() getpid()
#endif

namespace imgseek {
namespace {

// The process whose first parallel region created the pool; 0 before any region ran.
std::atomic<long> poolOwner{0};

}  // namespace

int TeamSize(int wanted) {
  const long self = static_cast<long>(IMGSEEK_PROCESS_ID());
  long owner = poolOwner.load(std::memory_order_acquire);
  if (owner == 0 && poolOwner.compare_exchange_strong(owner, self, std::memory_order_acq_rel)) owner = self;
  if (owner != self) return 1;
  return wanted > 0 ? wanted : omp_get_max_threads();
}

}  // namespace imgseek
