// Every export called through a trampoline that checks the calling convention (convention_call.h):
// on 32-bit x86 with the stack at 0, 4, 8 and 12 modulo 16, each export removing exactly its
// argument bytes; on x64 with the callee-saved registers set to two patterns, each export
// keeping them and the stack pointer. The answers must not change.
#pragma once

#include <vector>

#include "dll_api.h"
#include "fixture_replay.h"
#include "tally.h"

// `samples` are fixture cases of every kind that the trampoline replays; `defaults` the cases that
// say what the init functions fill in.
void CheckCallingContract(Tally& t, const Api& api, const std::vector<const LoadedCase*>& samples,
                          const std::vector<const LoadedCase*>& defaults);
