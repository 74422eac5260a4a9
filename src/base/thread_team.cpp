#include "base/thread_team.h"

#include <omp.h>

#include <algorithm>
#include <atomic>

#include "base/worker_processor.h"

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

int ThreadCap() { return TeamProcessors().count; }

int DefaultTeamSize() { return std::max(1, std::min(omp_get_max_threads(), ThreadCap())); }

int TeamSize(int wanted) {
  const long self = static_cast<long>(IMGSEEK_PROCESS_ID());
  long owner = poolOwner.load(std::memory_order_acquire);
  if (owner == 0 && poolOwner.compare_exchange_strong(owner, self, std::memory_order_acq_rel)) owner = self;
  if (owner != self) return 1;
  return wanted > 0 ? std::min(wanted, ThreadCap()) : DefaultTeamSize();
}

}  // namespace imgseek
