// How many threads a parallel region of one call may use.
#pragma once

namespace imgseek {

// `wanted` threads (0 or less: the OpenMP default, which honours OMP_NUM_THREADS), or one in a
// process forked from the one whose regions started the OpenMP thread pool: the child inherits
// the pool's bookkeeping but not its threads, and a region that waited for them would wait
// forever. One thread there answers the same bytes, as every team size does.
int TeamSize(int wanted);

}  // namespace imgseek
