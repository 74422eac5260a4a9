// The per-thread side of one search call on the library's team: each thread's storage, made
// when it takes its first item, its best placement, and whether an item of it failed. No
// exception leaves an item: a thread that fails marks its slot and skips its later items, and
// the call reports the failure after the team is done.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/parallel_for.h"
#include "match/core/best_placement.h"

namespace imgseek {

template <class Storage>
class TeamSlots {
 public:
  // False when the slots cannot be had.
  bool Open(std::int32_t team) {
    try {
      slots_.resize(static_cast<std::size_t>(team));
      team_ = team;
      return true;
    } catch (...) {
      return false;
    }
  }

  // Runs work(item, slot, storage, best) for every item in [0, items) on the team; a thread's
  // storage is make() of its first item.
  template <class Make, class Work>
  void Run(std::int32_t items, Make make, Work work) {
    auto item = [&](std::int32_t k, std::int32_t slot) {
      Slot& s = slots_[static_cast<std::size_t>(slot)];
      if (s.failed) return;
      try {
        if (!s.storage) s.storage.emplace(make());
        work(k, slot, *s.storage, s.best);
      } catch (...) {
        s.failed = true;
      }
    };
    ParallelFor(items, team_, item);
  }

  // False when an item failed. Merges the threads' best placements into `best` (when set) and
  // releases the storage.
  bool Close(BestPlacement* best) {
    bool ok = true;
    for (const Slot& s : slots_) {
      ok = ok && !s.failed;
      if (best != nullptr) best->Merge(s.best);
    }
    slots_.clear();
    return ok;
  }

 private:
  struct Slot {
    std::optional<Storage> storage;
    BestPlacement best;
    bool failed = false;
  };
  std::vector<Slot> slots_;
  std::int32_t team_ = 1;
};

}  // namespace imgseek
