// Calls an x64 Windows function with its callee-saved registers set to chosen values and reads
// them back after the return, so that the caller can tell which ones the callee failed to keep.
#pragma once

#include <cstdint>

extern "C" {

// The registers that the x64 convention makes the callee keep. Field offsets are fixed: the
// trampoline addresses them by number.
struct Win64Registers {
  std::uint64_t rbx, rsi, rdi, r12, r13, r14, r15;  // 0-55
  std::uint64_t rbp;                                // 56: after the call only
  std::uint64_t rspAtCall, rspAfter;                // 64, 72: after the call only
  unsigned char xmm[10][16];                        // 80-239: XMM6-XMM15
};
static_assert(sizeof(Win64Registers) == 240, "the trampoline's offsets");

// Passes the eight 8-byte `slots` as the first eight arguments (the first four in RCX, RDX, R8
// and R9 and in XMM0-XMM3 alike, the rest on the stack above the 32-byte home area), with the
// stack 16-byte aligned at the call, RBP holding the stack pointer at the call and the other
// callee-saved registers taken from `given`. Writes them all to `after` once the function
// returns, and returns its RAX.
std::uint64_t CallWin64Checked(const void* function, const std::uint64_t* slots,
                               const Win64Registers* given, Win64Registers* after);
}
