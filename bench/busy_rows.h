// The busy-machine mode: the same calls timed on a quiet machine and beside one busy-looping
// process per processor (plain priority), with the environment as users leave it.
#pragma once

#include "bench_rows.h"

namespace bench {

// Prints one row per task: quiet all cores, busy all cores, busy one thread, and the ratios
// busy / quiet and all cores / one thread under load.
void RunBusyRows(const Options& options);

}  // namespace bench
