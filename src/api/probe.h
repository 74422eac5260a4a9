// Once-per-process processor probe: may the AVX2 dot-product kernel run here?
#pragma once

namespace imgseek {

// Runs ProbeAvx2 the first time it is called in the process and publishes its answer.
void EnsureProbed();

// True once EnsureProbed has run and found AVX2 usable (and not switched off for a test).
bool Avx2Available();

// The raw probe: CPUID present, OSXSAVE set, leaf 7 reports AVX2, and the operating system
// saves the 256-bit register state (XCR0 bits 1 and 2).
bool ProbeAvx2();

// Test-only switch of the internal library: with `off` true the SSE2 kernel does every window,
// whatever the processor offers. Not reachable through the shipped interface.
void ForceAvx2Off(bool off);

// Test-only: the switch's current position, so that a test can put it back as it found it.
bool Avx2ForcedOff();

}  // namespace imgseek
