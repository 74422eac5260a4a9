// What the processor offers the kernels, probed once per process.
#pragma once

namespace imgseek {

// True when the 256-bit integer kernels may run here: the first call probes (thread-safe, once),
// later calls read the answer.
bool HasAvx2();

// The probe itself: CPUID present, OSXSAVE and AVX set in leaf 1, AVX2 in leaf 7, and the
// operating system saves the 256-bit register state (XCR0 bits 1 and 2). False on processors
// other than x86, which have no AVX2.
bool ProbeAvx2();

}  // namespace imgseek
