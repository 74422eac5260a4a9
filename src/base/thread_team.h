// How many threads a parallel region of one call may use.
#pragma once

namespace imgseek {

// The most threads a region runs on: the processors the team may use (TeamProcessors). More
// would only share processors with each other, one team's workers each kept to one processor,
// and hold address space (on 32-bit Windows a thread's stack reservation is taken from the
// process's 2 GB); a larger request is taken as this many, the answers the same.
int ThreadCap();

// `wanted` threads (0 or less: DefaultTeamSize()) up to ThreadCap(), or one in a process forked
// from the one whose regions started the team's threads: the child inherits the team's
// bookkeeping but not its threads, and a region that waited for them would wait forever. One
// thread there answers the same bytes, as every team size does.
int TeamSize(int wanted);

// The team of a call that asks for no count, as seen from the calling thread: the count that
// OMP_NUM_THREADS or omp_set_num_threads gave OpenMP, up to ThreadCap(); without one,
// ThreadCap() itself, whichever thread started the OpenMP runtime. The workers beyond it leave
// once idle.
int DefaultTeamSize();

}  // namespace imgseek
