#include "base/thread_team.h"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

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

int DefaultTeamSize() {
  // The OpenMP runtime counts its default from the processors of the thread that started it:
  // libomp starts at its first call, which may come from a caller kept to one processor, and
  // libgomp at load, which dlopen may do from one. That count, unless OMP_NUM_THREADS or
  // omp_set_num_threads asked for it, gives way to the process's own.
  static const bool fromEnvironment = [] {
    const char* text = std::getenv("OMP_NUM_THREADS");
    return text != nullptr && *text != '\0';
  }();
  const int openmp = omp_get_max_threads();
  if (!fromEnvironment && openmp == omp_get_num_procs()) return ThreadCap();
  return std::max(1, std::min(openmp, ThreadCap()));
}

int TeamSize(int wanted) {
  const long self = static_cast<long>(IMGSEEK_PROCESS_ID());
  long owner = poolOwner.load(std::memory_order_acquire);
  if (owner == 0 && poolOwner.compare_exchange_strong(owner, self, std::memory_order_acq_rel))
    owner = self;
  if (owner != self) return 1;
  return wanted > 0 ? std::min(wanted, ThreadCap()) : DefaultTeamSize();
}

}  // namespace imgseek
