// How the client calls an export behind the compiler's back to check the calling convention:
// the arguments laid out as the callee reads them, and the call made in each of a few
// deliberately different states. On 32-bit x86 (stdcall) each state is a stack alignment and
// the callee must remove exactly its argument bytes; on x64 the callee-saved registers hold
// known values and must hold them again on return, and so must the stack pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// The i386 stack packs each argument in its own size (a double takes 8 bytes); x64 gives each
// argument an 8-byte slot, whether it travels in a register or on the stack.
constexpr std::size_t kArgumentSlot = sizeof(void*) == 8 ? 8 : 0;

template <typename T>
void PutArgument(Bytes& args, const T& value) {
  static_assert(sizeof value <= 8, "arguments of the exports are at most 8 bytes");
  const std::size_t at = args.size();
  args.resize(at + (kArgumentSlot != 0 ? kArgumentSlot : sizeof value), 0);
  std::memcpy(args.data() + at, &value, sizeof value);
}

struct ContractCall {
  std::uintptr_t result = 0;  // EAX or RAX
  std::string broken;         // what the callee failed to keep; empty when it kept everything
};

// The states that every call is tried in, and each one's words (" with the stack at 4 mod 16").
int ContractStateCount();
std::string ContractState(int state);

ContractCall CallUnderContract(const void* function, const Bytes& args, int state);
