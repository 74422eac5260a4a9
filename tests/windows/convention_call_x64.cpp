// The x64 contract: every callee-saved register (RBX, RBP, RSI, RDI, R12-R15, XMM6-XMM15) and
// the stack pointer hold on return what they held at the call, with the stack 16-byte aligned
// at the call as the convention requires. (There is no argument removal to check: the caller
// owns the stack area of the arguments.) The AVX2 kernels use YMM registers, whose low halves
// XMM6-XMM15 are among those to keep.
#include <cstdio>

#include "call_win64.h"
#include "convention_call.h"

namespace {

constexpr int kSlots = 8;
const char* const kGeneralNames[] = {"RBX", "RSI", "RDI", "R12", "R13", "R14", "R15"};

// Distinct values for every register, one set a state: the second is the first's complement,
// so that no bit of any register is left untested as 0 or as 1.
Win64Registers Given(int state) {
  Win64Registers r{};
  std::uint64_t* general[] = {&r.rbx, &r.rsi, &r.rdi, &r.r12, &r.r13, &r.r14, &r.r15};
  for (int i = 0; i < 7; ++i)
    *general[i] = 0x0123456789ABCDEFull * static_cast<std::uint64_t>(i + 3);
  for (int x = 0; x < 10; ++x)
    for (int b = 0; b < 16; ++b) r.xmm[x][b] = static_cast<unsigned char>(0xA5 ^ (x * 16 + b) * 37);
  if (state == 1) {
    for (std::uint64_t* g : general) *g = ~*g;
    for (auto& x : r.xmm)
      for (unsigned char& b : x) b = static_cast<unsigned char>(~b);
  }
  return r;
}

std::string Hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

}  // namespace

int ContractStateCount() { return 2; }

std::string ContractState(int state) {
  return " with the callee-saved registers set to pattern " + std::to_string(state + 1);
}

ContractCall CallUnderContract(const void* function, const Bytes& args, int state) {
  ContractCall call;
  std::uint64_t slots[kSlots] = {};
  if (args.size() > sizeof slots) {
    call.broken = "(the trampoline takes at most 8 arguments)";
    return call;
  }
  std::memcpy(slots, args.data(), args.size());
  const Win64Registers given = Given(state);
  Win64Registers after{};
  call.result = CallWin64Checked(function, slots, &given, &after);

  const std::uint64_t kept[] = {after.rbx, after.rsi, after.rdi, after.r12,
                                after.r13, after.r14, after.r15};
  const std::uint64_t wanted[] = {given.rbx, given.rsi, given.rdi, given.r12,
                                  given.r13, given.r14, given.r15};
  for (int i = 0; i < 7; ++i)
    if (kept[i] != wanted[i])
      call.broken += std::string(" ") + kGeneralNames[i] + " (" + Hex(kept[i]) + ")";
  if (after.rbp != after.rspAtCall) call.broken += " RBP (" + Hex(after.rbp) + ")";
  if (after.rspAfter != after.rspAtCall)
    call.broken += " RSP (moved by " +
                   std::to_string(static_cast<std::int64_t>(after.rspAfter - after.rspAtCall)) +
                   ")";
  if (after.rspAtCall % 16 != 0) call.broken += " (the trampoline misaligned the stack)";
  for (int x = 0; x < 10; ++x)
    if (std::memcmp(after.xmm[x], given.xmm[x], 16) != 0)
      call.broken += " XMM" + std::to_string(x + 6);
  if (!call.broken.empty()) call.broken = "changes" + call.broken;
  return call;
}
