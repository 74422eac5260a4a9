// Keeping each of the team's workers on a processor of its own.
//
// On a loaded machine the scheduler places a waking thread where it ran before; the load
// balancer sees the team's workers, which sleep between calls, as light and leaves them stacked
// two or three to a processor beside other processes' threads, so a call gets a third of the
// machine rather than half. A worker kept to one processor, each a different one, shares that
// processor with whatever else runs there and with nothing of its own team.
#pragma once

#include <cstdint>

namespace imgseek {

// Keeps the calling thread to one processor of those it may run on now: the index-th of them,
// counting round when there are fewer. Leaves it as it is when it may run on one processor only
// or when the system refuses. Linux only; elsewhere it does nothing.
void KeepWorkerToOneProcessor(std::int32_t index);

// Where the processor that the calling thread runs on comes among those it may run on; 0 where
// that cannot be told. The team counts its workers' processors from there, so that programs
// that each start a small team do not all put theirs on the first processors.
std::int32_t ProcessorPosition();

}  // namespace imgseek
