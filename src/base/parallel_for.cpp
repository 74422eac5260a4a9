#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "base/cpu_relax.h"
#include "base/thread_team.h"
#include "base/time_slice.h"
#include "base/worker_processor.h"
#include "base/worker_thread.h"

namespace imgseek {
namespace {

// One call's work, shared by the caller and the workers attached to it: the last of them to let
// go gives it back, so the caller returns as soon as every item is done and a worker that
// attached but has not run yet (preempted on a busy machine) never holds it back. Jobs are kept
// by the pool and reused; only calls beyond that many at once allocate one.
//
// When the pool has a worker for every thread of the call, the workers run all the items and
// the caller sleeps until they are done. Each worker has a processor of its own, one of which
// is the caller's; a caller that worked too would take its share of that processor from its
// worker. And on a loaded machine a thread that used its processor through the whole call is
// owed less of it by the scheduler, so a caller that worked is the thread most likely to be
// taken off its processor at the next call, holding that call for a time slice; a caller that
// slept is run as soon as it is woken.
struct Job {
  const ItemBody* body = nullptr;  // the caller's; run only while items are left to claim
  std::int32_t items = 0;
  std::int32_t threads = 0;
  std::atomic<std::int32_t> next{0};     // the next item to claim
  std::atomic<std::int32_t> done{0};     // items finished
  std::atomic<std::int32_t> slots{0};    // slots taken; slot 0 is the caller's when it works
  std::atomic<std::int32_t> holders{0};  // the caller and the attached workers
  std::atomic<bool> taken{false};        // a pooled job in use
  bool callerWorks = true;
  bool fromHeap = false;
  std::mutex finishMutex;
  std::condition_variable finished;  // signalled when the last item is done

  void Start(const ItemBody* b, std::int32_t n, std::int32_t t) {
    body = b;
    items = n;
    threads = t;
    next.store(0, std::memory_order_relaxed);
    done.store(0, std::memory_order_relaxed);
    holders.store(1, std::memory_order_relaxed);
  }
};

void Release(Job* job) {
  if (job->holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (job->fromHeap) delete job;
  else job->taken.store(false, std::memory_order_release);
}

// Runs items of `job` until none is left to claim, stepping aside between items rather than
// being preempted inside one.
void RunItems(Job& job, std::int32_t slot) {
  for (;;) {
    // Only near the end: while many items are left, an item held by a preempted thread ends
    // before the others run out of work, and stepping aside would only give up processor time.
    if (job.items - job.next.load(std::memory_order_relaxed) < 2 * job.threads)
      StepAsideNearSliceEnd();
    const std::int32_t item = job.next.fetch_add(1, std::memory_order_relaxed);
    if (item >= job.items) return;
    (*job.body)(item, slot);
    if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.items) {
      std::lock_guard<std::mutex> lock(job.finishMutex);
      job.finished.notify_all();
    }
  }
}

// A worker spins this long for new work before it sleeps: back-to-back calls (a search, then
// the next frame's) find it awake, and an idle library costs no processor after it.
constexpr auto kSpin = std::chrono::microseconds(100);
// A worker beyond the default team (started for a call that asked for more threads) leaves
// after sleeping this long without work: a thread costs its stack's reservation while it lives,
// and starting one again costs tens of microseconds, nothing beside a pause this long.
constexpr auto kLeaveAfter = std::chrono::milliseconds(200);
// The caller spins this long for the items workers still hold before it sleeps until the last
// is done. The last items usually end within it; a caller that sleeps on a loaded machine may
// wait a scheduler tick to run again once woken.
constexpr auto kJoinSpin = std::chrono::microseconds(300);

class Pool {
 public:
  static Pool* Instance() {
    // Never destroyed: workers may still be asleep in it when the process exits.
    static Pool* pool = new (std::nothrow) Pool;
    return pool;
  }

  // A job for a call, or null when none can be had.
  Job* Take() {
    for (Job& job : kept_) {
      bool free = false;
      if (!job.taken.load(std::memory_order_relaxed) &&
          job.taken.compare_exchange_strong(free, true, std::memory_order_acquire))
        return &job;
    }
    Job* job = new (std::nothrow) Job;
    if (job != nullptr) job->fromHeap = true;
    return job;
  }

  // False when the job cannot be offered to workers (no memory); the caller runs it alone.
  // Decides whether the caller works (fewer workers than the job's threads could be started).
  bool Offer(Job& job) {
    bool everyWorker = false;
    std::int32_t wanted = 0;
    try {
      std::lock_guard<std::mutex> lock(mutex_);
      Grow(job.threads);
      job.callerWorks = workers_ < job.threads;
      wanted = job.threads - (job.callerWorks ? 1 : 0);
      job.slots.store(job.callerWorks ? 1 : 0, std::memory_order_relaxed);
      jobs_.push_back(&job);
      everyWorker = wanted >= workers_;
      ++generation_;
    } catch (...) {
      return false;
    }
    // Sleepers enough for the job; spinning workers see the new generation by themselves. One
    // wake-up for all when the job wants every worker: each wake-up is a system call, and on a
    // loaded machine the caller can lose its processor inside any of them.
    if (everyWorker) {
      wake_.notify_all();
    } else {
      for (std::int32_t i = 0; i < wanted; ++i) wake_.notify_one();
    }
    return true;
  }

  void Withdraw(Job& job) {
    // No worker attaches after this; those attached finish the items they hold.
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
  }

 private:
  // Starts workers until there are `count`; a thread that cannot be started leaves fewer, and
  // the caller does more of the work. Worker n is kept to the n-th processor counted from the
  // first caller's, and is the n-th to stay when workers leave: the last started leaves first,
  // so that the numbers stay those of the workers there are.
  void Grow(std::int32_t count) {
    while (workers_ < count) {
      if (!StartWorkerThread(&Pool::RunWorker,
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(workers_))))
        return;
      ++workers_;
    }
  }

  static void RunWorker(void* number) {
    const auto n = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(number));
    Pool* pool = Instance();
    KeepWorkerToOneProcessor(pool->processors_, pool->firstProcessor_ + n);
    pool->Work(n);
  }

  // A job with items left and a free slot, held (holders + 1), or null.
  Job* Attach(std::int32_t& slot) {
    for (Job* job : jobs_) {
      if (job->next.load(std::memory_order_relaxed) >= job->items) continue;
      const std::int32_t s = job->slots.fetch_add(1, std::memory_order_relaxed);
      if (s >= job->threads) continue;
      job->holders.fetch_add(1, std::memory_order_relaxed);
      slot = s;
      return job;
    }
    return nullptr;
  }

  void Work(std::int32_t number) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::int32_t slot = 0;
      if (Job* job = Attach(slot)) {
        lock.unlock();
        RunItems(*job, slot);
        Release(job);
        lock.lock();
        continue;
      }
      // Nothing to do: spin a little with the lock released, then sleep until a job comes.
      const std::uint64_t seen = generation_;
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + kSpin;
      while (generation_.load(std::memory_order_relaxed) == seen &&
             std::chrono::steady_clock::now() < until)
        for (int i = 0; i < 16; ++i) CpuRelax();
      lock.lock();
      if (SleepOrLeave(lock, seen, number)) return;
    }
  }

  // Sleeps while no job comes after `seen`; true when worker `number` leaves instead. A worker
  // of the default team sleeps until a job comes. One beyond it leaves after kLeaveAfter
  // without one, the last started first, each one's leaving waking the one before. Leaving and
  // counting happen under the lock, as does Offer: a call either finds the worker gone (and
  // starts another) or gives it a new generation before it can leave.
  bool SleepOrLeave(std::unique_lock<std::mutex>& lock, std::uint64_t seen, std::int32_t number) {
    const auto leaveAt = std::chrono::steady_clock::now() + kLeaveAfter;
    while (generation_ == seen) {
      if (number < staying_) {
        wake_.wait(lock);
      } else if (std::chrono::steady_clock::now() < leaveAt) {
        wake_.wait_until(lock, leaveAt);
      } else if (number != workers_ - 1) {
        wake_.wait(lock);  // a worker started later leaves first, then wakes this one
      } else {
        --workers_;
        wake_.notify_all();
        return true;
      }
    }
    return false;
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> jobs_;
  std::int32_t workers_ = 0;
  std::atomic<std::uint64_t> generation_{0};
  Job kept_[32];  // reused by the calls; more at once allocate theirs
  const ProcessorSet& processors_ = TeamProcessors();
  const std::int32_t firstProcessor_ =
      ProcessorPosition(processors_);               // the first caller's, for worker 0
  const std::int32_t staying_ = DefaultTeamSize();  // the workers that stay however long they sleep
};

// Waits until every item of `job` is done: a spin of `spin`, as the last items usually end
// within microseconds of the caller's own, then sleep until the thread that ends the last one
// signals.
void Join(Job& job, std::chrono::microseconds spin) {
  const auto until = std::chrono::steady_clock::now() + spin;
  while (job.done.load(std::memory_order_acquire) < job.items) {
    if (std::chrono::steady_clock::now() >= until) {
      std::unique_lock<std::mutex> lock(job.finishMutex);
      job.finished.wait(lock,
                        [&] { return job.done.load(std::memory_order_acquire) >= job.items; });
      return;
    }
    for (int i = 0; i < 16; ++i) CpuRelax();
  }
}

}  // namespace

void ParallelFor(std::int32_t items, std::int32_t threads, ItemBody body) {
  threads = std::min(threads, items);
  Pool* pool = threads > 1 ? Pool::Instance() : nullptr;
  Job* job = pool != nullptr ? pool->Take() : nullptr;
  if (job != nullptr) job->Start(&body, items, threads);
  if (job == nullptr || !pool->Offer(*job)) {
    if (job != nullptr) Release(job);
    for (std::int32_t item = 0; item < items; ++item) body(item, 0);
    return;
  }
  if (job->callerWorks) {
    RunItems(*job, 0);
    pool->Withdraw(*job);  // every item is claimed
    Join(*job, kJoinSpin);
  } else {
    Join(*job, std::chrono::microseconds(0));
    pool->Withdraw(*job);
  }
  Release(job);
}

}  // namespace imgseek
