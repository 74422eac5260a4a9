// Every export called through the stdcall trampoline with the stack at 0, 4, 8 and 12 modulo 16:
// each must remove exactly its argument bytes, and the answers must not change.
#pragma once

#include <vector>

#include "dll_api.h"
#include "fixture_replay.h"
#include "tally.h"

// `samples` are fixture cases of every kind that the trampoline replays; `defaults` the cases that
// say what the init functions fill in.
void CheckStackContract(Tally& t, const Api& api, const std::vector<const LoadedCase*>& samples,
                        const std::vector<const LoadedCase*>& defaults);
