// The stdcall contract: the stack at 0, 4, 8 and 12 modulo 16 at the call, and exactly the
// argument bytes removed by the callee.
#include "call_stdcall.h"
#include "convention_call.h"

int ContractStateCount() { return 4; }

std::string ContractState(int state) {
  return " with the stack at " + std::to_string(4 * state) + " mod 16";
}

ContractCall CallUnderContract(const void* function, const Bytes& args, int state) {
  std::int32_t drift = 1;
  ContractCall call;
  call.result = CallStdcallAligned(function, args.data(), static_cast<std::uint32_t>(args.size()),
                                   static_cast<std::uint32_t>(4 * state), &drift);
  if (drift != 0)
    call.broken = "removes " + std::to_string(static_cast<std::int64_t>(args.size()) + drift) +
                  " bytes, not " + std::to_string(args.size());
  return call;
}
