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

// True when the 512-bit integer kernels may run here (AVX2 too, which their tables also use).
bool HasAvx512();

// The probe itself: ProbeAvx2(), AVX-512 F and BW in leaf 7, and the operating system saves the
// mask and 512-bit register state (XCR0 bits 5 to 7). False on processors other than x86.
bool ProbeAvx512();

// True when the 512-bit byte dot products may run here (HasAvx512() too); ProbeAvx512Vnni()
// adds AVX-512 VNNI in leaf 7 to ProbeAvx512().
bool HasAvx512Vnni();
bool ProbeAvx512Vnni();

}  // namespace imgseek
