#include "base/parallel_for.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace imgseek {
namespace {

// One call's work. It lives on the caller's stack: the caller removes it from the pool's list
// before it waits, and waits until no worker is inside it, so no worker ever sees it dead.
struct Job {
  ItemBody body;
  std::int32_t items;
  std::int32_t threads;
  std::atomic<std::int32_t> next{0};      // the next item to claim
  std::atomic<std::int32_t> done{0};      // items finished
  std::atomic<std::int32_t> slots{1};     // slot 0 is the caller's
  std::atomic<std::int32_t> inside{0};    // workers attached to the job
  Job(ItemBody b, std::int32_t n, std::int32_t t) : body(b), items(n), threads(t) {}
};

// Runs items of `job` until none is left.
void RunItems(Job& job, std::int32_t slot) {
  for (;;) {
    const std::int32_t item = job.next.fetch_add(1, std::memory_order_relaxed);
    if (item >= job.items) return;
    job.body(item, slot);
    job.done.fetch_add(1, std::memory_order_release);
  }
}

// A worker spins this long for new work before it sleeps: back-to-back calls (a search, then
// the next frame's) find it awake, and an idle library costs no processor after it.
constexpr auto kSpin = std::chrono::microseconds(100);

class Pool {
 public:
  static Pool& Instance() {
    // Never destroyed: workers may still be asleep in it when the process exits.
    static Pool* pool = new Pool;
    return *pool;
  }

  void Run(Job& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Grow(job.threads - 1);
      jobs_.push_back(&job);
      ++generation_;
    }
    // Sleepers enough for the job; spinning workers see the new generation by themselves.
    for (std::int32_t i = 1; i < job.threads; ++i) wake_.notify_one();
    RunItems(job, 0);
    {
      // No worker attaches after this; those inside finish the items they hold.
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
    }
    while (job.done.load(std::memory_order_acquire) < job.items || job.inside.load(std::memory_order_acquire) > 0)
      std::this_thread::yield();
  }

 private:
  // Starts workers until there are `count`; a thread that cannot be started leaves fewer, and
  // the caller does more of the work.
  void Grow(std::int32_t count) {
    while (workers_ < count) {
      try {
        std::thread([this] { Work(); }).detach();
      } catch (...) {
        return;
      }
      ++workers_;
    }
  }

  // A job with items left and a free slot, attached (inside + 1), or null.
  Job* Attach(std::int32_t& slot) {
    for (Job* job : jobs_) {
      if (job->next.load(std::memory_order_relaxed) >= job->items) continue;
      const std::int32_t s = job->slots.fetch_add(1, std::memory_order_relaxed);
      if (s >= job->threads) continue;
      job->inside.fetch_add(1, std::memory_order_acq_rel);
      slot = s;
      return job;
    }
    return nullptr;
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      std::int32_t slot = 0;
      if (Job* job = Attach(slot)) {
        lock.unlock();
        RunItems(*job, slot);
        job->inside.fetch_sub(1, std::memory_order_acq_rel);
        lock.lock();
        continue;
      }
      // Nothing to do: spin a little with the lock released, then sleep until a job comes.
      const std::uint64_t seen = generation_;
      lock.unlock();
      const auto until = std::chrono::steady_clock::now() + kSpin;
      while (std::chrono::steady_clock::now() < until && generation_.load(std::memory_order_relaxed) == seen)
        std::this_thread::yield();
      lock.lock();
      if (generation_ == seen) wake_.wait(lock, [&] { return generation_ != seen; });
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job*> jobs_;
  std::int32_t workers_ = 0;
  std::atomic<std::uint64_t> generation_{0};
};

}  // namespace

void ParallelFor(std::int32_t items, std::int32_t threads, ItemBody body) {
  threads = std::min(threads, items);
  if (threads <= 1) {
    for (std::int32_t item = 0; item < items; ++item) body(item, 0);
    return;
  }
  Job job(body, items, threads);
  Pool::Instance().Run(job);
}

}  // namespace imgseek
