// Starting a worker thread of the team, detached, with a stack sized for what a worker runs.
//
// On Windows a thread's stack reservation defaults to the host executable's (1 or 2 MB, taken
// from the process's address space when the thread starts, whatever it uses), which on the
// 32-bit DLL is a share of 2 GB that large searches need for their images. A worker runs the
// items of a call: scan rows, FFT tiles, edge stripes, colour conversion, whose frames hold a
// few kilobytes (the whole test suite passes with workers of 16 KB stacks on x86-64 Linux), so
// the workers reserve kWorkerStackReserve each, 16 times that: 15 workers take 3.75 MB of
// address space rather than 15 to 30 MB. Elsewhere the system's default (on 64-bit Linux
// reserved lazily, committed as used).
#pragma once

#include <cstddef>

namespace imgseek {

constexpr std::size_t kWorkerStackReserve = 256 * 1024;

// Runs entry(argument) on a new detached thread; false when none could be started (entry is
// then not run).
bool StartWorkerThread(void (*entry)(void*), void* argument);

}  // namespace imgseek
