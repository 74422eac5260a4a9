// Stepping aside between work items before the scheduler takes the processor mid-item.
//
// On a loaded machine the scheduler takes a running thread off its processor once it has used
// its time slice (about 3 ms of processor time on Linux) and gives it back a slice or more later.
// A thread preempted inside an item holds the whole call for that long, as nobody else can finish
// the item; a thread that steps aside between items holds nothing, and the others run the call's
// remaining items meanwhile.
#pragma once

namespace imgseek {

// Called between items: yields the processor when this thread has run 2 ms of processor time
// since it last left one (an unloaded machine hands it straight back). Looks at the thread's
// processor time and switch count at most every 200 microseconds. Linux only; elsewhere it does
// nothing.
void StepAsideNearSliceEnd();

}  // namespace imgseek
