// The processors of the team, and keeping each of its workers on one of them.
//
// On a loaded machine the scheduler places a waking thread where it ran before; the load
// balancer sees the team's workers, which sleep between calls, as light and leaves them stacked
// two or three to a processor beside other processes' threads, so a call gets a third of the
// machine rather than half. A worker kept to one processor, each a different one, shares that
// processor with whatever else runs there and with nothing of its own team.
//
// The processors are the process's, not those of whichever thread made the first call: a
// caller kept to one processor (a game's render thread, a test harness) would otherwise hand
// that one processor to every worker for the life of the process, and a new thread starts with
// its creator's allowed set, so each worker sets its own explicitly.
#pragma once

#include <cstdint>

namespace imgseek {

// Processors by number, ascending.
struct ProcessorSet {
  static constexpr std::int32_t kMost = 1024;  // CPU_SETSIZE
  std::int32_t count = 0;
  bool numbered = false;  // cpus holds the count's numbers; else only the count is known
  std::int16_t cpus[kMost] = {};
};

// The processors the team may use, read once, by the first call that needs them: on Linux
// those the process may run on (its main thread's allowed set, which taskset and
// /proc/PID/status show) together with those the calling thread may run on (a worker does the
// caller's work, wherever the main thread stands); elsewhere the count alone (on Windows the
// process's affinity mask, else the processors of the machine), with no numbers. Never
// empty: at least one processor.
const ProcessorSet& TeamProcessors();

// Keeps the calling thread to one processor of `set`: the index-th, counting round when there
// are fewer. Where the system refuses that one, to the whole set, so that the thread does not
// keep the single processor of a creator kept to one. Linux only, and only for a numbered set;
// otherwise it does nothing.
void KeepWorkerToOneProcessor(const ProcessorSet& set, std::int32_t index);

// Where the processor that the calling thread runs on comes among `set`: the number of the
// set's processors below it; 0 where that cannot be told. The team counts its workers'
// processors from there, so that programs that each start a small team do not all put theirs
// on the first processors.
std::int32_t ProcessorPosition(const ProcessorSet& set);

}  // namespace imgseek
