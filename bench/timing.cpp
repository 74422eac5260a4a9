/*
 * Runs two functions in turn, once each untimed and then round by round, and reduces the elapsed
 * times to medians while keeping the figure of the last call.
 */
#include "timing.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {
namespace {

// Takes a copy because it sorts; the list must not be empty. An even count averages the middle
// two: 2, 4, 6, 8 gives 5.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Milliseconds(const std::function<std::size_t()>& f, std::size_t& figure) {
  const auto start = std::chrono::steady_clock::now();
  figure = f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

Timed TimeRounds(int rounds, const std::function<std::size_t()>& ours,
                 const std::function<std::size_t()>& peer) {
  Timed t;
  std::vector<double> oursMs, peerMs;
  Milliseconds(ours, t.oursFigure);
  if (peer) Milliseconds(peer, t.peerFigure);
  for (int round = 0; round < rounds; ++round) {
    const bool oursFirst = round % 2 == 0;
    if (oursFirst) oursMs.push_back(Milliseconds(ours, t.oursFigure));
    if (peer) peerMs.push_back(Milliseconds(peer, t.peerFigure));
    if (!oursFirst) oursMs.push_back(Milliseconds(ours, t.oursFigure));
  }
  t.oursMs = Median(oursMs);
  if (peer) t.peerMs = Median(peerMs);
  return t;
}

}  // namespace bench
