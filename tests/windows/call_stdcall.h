// Calls a stdcall function with the stack pointer at a chosen alignment and reports whether the
// callee removed exactly its argument bytes.
#pragma once

#include <cstdint>

extern "C" {

// Copies `argumentBytes` bytes from `arguments` onto the stack so that the stack pointer is
// `stackModulo16` (0, 4, 8 or 12) modulo 16 at the call instruction, calls `function`, and
// stores in *stackDrift the stack pointer after the return minus where it should be (0 when
// the callee popped exactly `argumentBytes`). Returns the callee's EAX.
std::uint32_t CallStdcallAligned(const void* function, const void* arguments,
                                 std::uint32_t argumentBytes, std::uint32_t stackModulo16,
                                 std::int32_t* stackDrift);
}
