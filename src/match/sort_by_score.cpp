#include "match/sort_by_score.h"

#include <algorithm>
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

// A sample sort: splitters from an even sample cut the list into one bucket per thread; each
// thread counts its slice's candidates per bucket, every slice is scattered to its buckets'
// places in a second buffer, and each bucket is sorted on its own.
bool SortOnTeam(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  const std::size_t n = candidates.size();
  const std::size_t buckets = static_cast<std::size_t>(team);
  std::vector<MatchCandidate> sample, sorted;
  std::vector<std::size_t> counts, starts, bucketStart;
  try {
    constexpr std::size_t kSamplesPerBucket = 64;
    for (std::size_t i = 0; i < buckets * kSamplesPerBucket; ++i)
      sample.push_back(candidates[i * n / (buckets * kSamplesPerBucket)]);
    sorted.resize(n);
    counts.assign(buckets * buckets, 0);
    starts.assign(buckets * buckets, 0);
    bucketStart.assign(buckets + 1, 0);
    std::sort(sample.begin(), sample.end(), Before);
    std::vector<MatchCandidate> splitters;
    for (std::size_t b = 1; b < buckets; ++b) splitters.push_back(sample[b * kSamplesPerBucket]);
    sample.swap(splitters);
  } catch (...) {
    return false;
  }
  const auto bucketOf = [&](const MatchCandidate& c) {
    return static_cast<std::size_t>(std::upper_bound(sample.begin(), sample.end(), c, Before) - sample.begin());
  };
  const auto sliceBegin = [&](std::size_t s) { return s * n / buckets; };
  auto count = [&](std::int32_t s, std::int32_t) {
    std::size_t* mine = counts.data() + static_cast<std::size_t>(s) * buckets;
    for (std::size_t i = sliceBegin(s); i < sliceBegin(s + 1); ++i) ++mine[bucketOf(candidates[i])];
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
    for (std::size_t i = sliceBegin(s); i < sliceBegin(s + 1); ++i) sorted[next[bucketOf(candidates[i])]++] = candidates[i];
  };
  ParallelFor(team, team, scatter);
  auto sortBucket = [&](std::int32_t b, std::int32_t) {
    std::sort(sorted.begin() + static_cast<std::ptrdiff_t>(bucketStart[b]),
              sorted.begin() + static_cast<std::ptrdiff_t>(bucketStart[b + 1]), Before);
  };
  ParallelFor(team, team, sortBucket);
  candidates.swap(sorted);
  return true;
}

}  // namespace

void SortByScore(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  const std::size_t n = candidates.size();
  if (team > 1 && n >= kMinParallelSort && n <= kMaxParallelSort && SortOnTeam(candidates, team)) return;
  std::sort(candidates.begin(), candidates.end(), Before);
}

}  // namespace imgseek
