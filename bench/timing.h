// Timing in alternating rounds: ours, then the peer, then the peer first next round, and so
// on, so that both see the same state of a shared machine; medians of the rounds.
#pragma once

#include <cstddef>
#include <functional>

namespace bench {

struct Timed {
  double oursMs = 0, peerMs = 0;               // medians
  std::size_t oursFigure = 0, peerFigure = 0;  // what the last call returned
};

// One untimed call of each first; `peer` may be empty.
Timed TimeRounds(int rounds, const std::function<std::size_t()>& ours,
                 const std::function<std::size_t()>& peer);

}  // namespace bench
