#include "match/sort_by_score.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/parallel_for.h"

namespace imgseek {
namespace {

// Higher scores first; equal scores by row, then column. Candidates of one search have
// distinct positions, so this is a total order and every correct sort gives the same list.
bool Before(const MatchCandidate& a, const MatchCandidate& b) {
  if (a.score != b.score) return a.score > b.score;
  return a.y != b.y ? a.y < b.y : a.x < b.x;
}

// Below this many candidates one thread sorts faster than a team splits the work; above
// kMaxParallelSort the second buffer that the parallel sort needs (16 bytes a candidate) would
// weigh more than the time it saves.
constexpr std::size_t kMinParallelSort = std::size_t{1} << 16;
constexpr std::size_t kMaxParallelSort = std::size_t{1} << 23;

// A candidate's place in Before's order as two integers compared in turn: the score's bits
// made to order as integers (highest score first; -0 counted as +0, as Before counts them),
// then row and column.
struct OrderKey {
  std::uint64_t score, position;
  explicit OrderKey(const MatchCandidate& c) {
    const double normal = c.score + 0.0;  // -0 + 0 = +0
    std::uint64_t bits;
    std::memcpy(&bits, &normal, sizeof bits);
    const std::uint64_t ascending = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
    score = ~ascending;
    position = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.y)) << 32 | static_cast<std::uint32_t>(c.x);
  }
  // Before(a, b) for the candidates of a and b, without a branch.
  bool operator<(const OrderKey& o) const {
    return (score < o.score) | ((score == o.score) & (position < o.position));
  }
};

// A sample sort: splitters from an even sample cut the list into one bucket per thread; each
// thread finds and counts its slice's candidates' buckets, every slice is scattered to its
// buckets' places in a second buffer, each bucket is sorted on its own, and the buffer is copied
// back slice by slice.
bool SortOnTeam(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  const std::size_t n = candidates.size();
  const std::size_t buckets = static_cast<std::size_t>(team);
  std::vector<MatchCandidate> sample;
  std::vector<OrderKey> splitters;
  std::vector<std::size_t> counts, starts, bucketStart;
  // Written before they are read, and first touched on the team: no serial clearing.
  std::unique_ptr<MatchCandidate[]> sorted(new (std::nothrow) MatchCandidate[n]);
  std::unique_ptr<std::uint16_t[]> bucketOf(new (std::nothrow) std::uint16_t[n]);
  if (!sorted || !bucketOf || buckets > 65535) return false;
  try {
    constexpr std::size_t kSamplesPerBucket = 64;
    for (std::size_t i = 0; i < buckets * kSamplesPerBucket; ++i)
      sample.push_back(candidates[i * n / (buckets * kSamplesPerBucket)]);
    counts.assign(buckets * buckets, 0);
    starts.assign(buckets * buckets, 0);
    bucketStart.assign(buckets + 1, 0);
    std::sort(sample.begin(), sample.end(), Before);
    for (std::size_t b = 1; b < buckets; ++b) splitters.emplace_back(sample[b * kSamplesPerBucket]);
  } catch (...) {
    return false;
  }
  const auto sliceBegin = [&](std::size_t s) { return s * n / buckets; };
  // A candidate's bucket: the splitters at or before it in the order, counted without a branch.
  auto count = [&](std::int32_t s, std::int32_t) {
    std::size_t* mine = counts.data() + static_cast<std::size_t>(s) * buckets;
    for (std::size_t i = sliceBegin(s); i < sliceBegin(s + 1); ++i) {
      const OrderKey key(candidates[i]);
      std::uint16_t b = 0;
      for (const OrderKey& splitter : splitters) b += !(key < splitter);
      bucketOf[i] = b;
      ++mine[b];
    }
  };
  ParallelFor(team, team, count);
  // Where each slice's share of each bucket goes: buckets in order, slices in order within one.
  std::size_t at = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    bucketStart[b] = at;
    for (std::size_t s = 0; s < buckets; ++s) {
      starts[s * buckets + b] = at;
      at += counts[s * buckets + b];
    }
  }
  bucketStart[buckets] = at;
  auto scatter = [&](std::int32_t s, std::int32_t) {
    std::size_t* next = starts.data() + static_cast<std::size_t>(s) * buckets;
    for (std::size_t i = sliceBegin(s); i < sliceBegin(s + 1); ++i) sorted[next[bucketOf[i]]++] = candidates[i];
  };
  ParallelFor(team, team, scatter);
  auto sortBucket = [&](std::int32_t b, std::int32_t) {
    std::sort(sorted.get() + bucketStart[b], sorted.get() + bucketStart[b + 1], Before);
  };
  ParallelFor(team, team, sortBucket);
  auto copyBack = [&](std::int32_t s, std::int32_t) {
    std::copy(sorted.get() + sliceBegin(s), sorted.get() + sliceBegin(s + 1), candidates.begin() + static_cast<std::ptrdiff_t>(sliceBegin(s)));
  };
  ParallelFor(team, team, copyBack);
  return true;
}

}  // namespace

void SortByScore(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  const std::size_t n = candidates.size();
  if (team > 1 && n >= kMinParallelSort && n <= kMaxParallelSort && SortOnTeam(candidates, team)) return;
  std::sort(candidates.begin(), candidates.end(), Before);
}

}  // namespace imgseek
