// The library's own thread team: work items claimed one at a time by the calling thread and by
// pooled workers, with a join that waits for the work rather than for every thread.
//
// A parallel region of OpenMP ends at a barrier that every thread of its team must reach; on a
// busy machine a worker the scheduler has not run yet holds the caller for a scheduler tick (4 ms)
// or more, although it has no work to do. Here items are claimed one at a time and the call
// returns as soon as every item is done: a worker that wakes late finds nothing left and never
// touches the call. The workers run the items, one to a processor (on Linux), while the caller
// sleeps; where fewer workers could be started than the call has threads, the caller claims
// items too. Workers are started on first need (none at load time) and sleep after a short
// spin; those of the default team (DefaultTeamSize) live as long as the process, those started
// beyond it for a call that asked for more leave after 200 ms without work.
#pragma once

#include <cstdint>
#include <type_traits>

namespace imgseek {

// A borrowed callable: body(item, slot) for one item. `slot` (below the call's thread count) is
// the same for every item a thread runs in one call, so it can index that thread's scratch.
class ItemBody {
 public:
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, ItemBody>>>
  ItemBody(F& f)
      : object_(&f), call_([](void* o, std::int32_t item, std::int32_t slot) {
          (*static_cast<F*>(o))(item, slot);
        }) {}
  void operator()(std::int32_t item, std::int32_t slot) const { call_(object_, item, slot); }

 private:
  void* object_;
  void (*call_)(void*, std::int32_t, std::int32_t);
};

// Runs body(item, slot) once for every item in [0, items) on at most `threads` threads and
// returns when all are done. The body must not throw (catch inside and report through the
// captures) and must not call ParallelFor itself. With one thread, or one item, everything runs
// on the calling thread.
void ParallelFor(std::int32_t items, std::int32_t threads, ItemBody body);

}  // namespace imgseek
