#include "match/suppress/sort_by_score.h"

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
// then row and column. The candidate comes back from its key exactly, except a score of -0,
// which comes back as +0.
struct OrderKey {
  static constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  std::uint64_t score, position;

  OrderKey() = default;
  explicit OrderKey(const MatchCandidate& c) {
    const double normal = c.score + 0.0;  // -0 + 0 = +0
    std::uint64_t bits;
    std::memcpy(&bits, &normal, sizeof bits);
    const std::uint64_t ascending = (bits & kSign) != 0 ? ~bits : bits | kSign;
    score = ~ascending;
    position = static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.y)) << 32 |
               static_cast<std::uint32_t>(c.x);
  }
  MatchCandidate Candidate() const {
    const std::uint64_t ascending = ~score;
    const std::uint64_t bits = (ascending & kSign) != 0 ? ascending & ~kSign : ~ascending;
    MatchCandidate c;
    c.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(position));
    c.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(position >> 32));
    std::memcpy(&c.score, &bits, sizeof bits);
    return c;
  }
  // Before(a, b) for the candidates of a and b, without a branch.
  bool operator<(const OrderKey& o) const {
    return (score < o.score) | ((score == o.score) & (position < o.position));
  }
};

bool IsNegativeZero(double score) {
  std::uint64_t bits;
  std::memcpy(&bits, &score, sizeof bits);
  return bits == OrderKey::kSign;
}

// How a bucket's records are written, sorted and read back: as keys, whose comparison takes
// no branch (a third faster to sort), or, for lists with a score of -0 that a key would turn
// into +0, as the candidates themselves.
struct AsKeys {
  using Record = OrderKey;
  static Record In(const MatchCandidate& c) { return OrderKey(c); }
  static MatchCandidate Out(const Record& r) { return r.Candidate(); }
  static void Sort(Record* first, Record* last) { std::sort(first, last); }
};
struct AsCandidates {
  using Record = MatchCandidate;
  static Record In(const MatchCandidate& c) { return c; }
  static MatchCandidate Out(const Record& r) { return r; }
  static void Sort(Record* first, Record* last) { std::sort(first, last, Before); }
};

// The buckets of a sample sort, found: each candidate's bucket and each bucket's share of each
// slice of the list, and whether a score is -0.
struct Buckets {
  std::size_t count = 0;
  std::unique_ptr<std::uint16_t[]> of;
  std::vector<std::size_t> starts;  // slice s's first place in bucket b: starts[s * count + b]
  std::vector<std::size_t> bounds;  // bucket b: [bounds[b], bounds[b + 1])
  bool negativeZero = false;
};

std::size_t SliceBegin(std::size_t n, std::size_t slices, std::size_t s) { return s * n / slices; }

// Splitters from an even sample cut the list into one bucket per thread; each thread finds and
// counts its slice's candidates' buckets.
bool FindBuckets(const std::vector<MatchCandidate>& candidates, std::int32_t team, Buckets& out) {
  const std::size_t n = candidates.size();
  const std::size_t buckets = static_cast<std::size_t>(team);
  std::vector<MatchCandidate> sample;
  std::vector<OrderKey> splitters;
  std::vector<std::size_t> counts;
  std::vector<std::uint8_t> negativeZero;
  // Written before it is read, and first touched on the team: no serial clearing.
  out.of.reset(new (std::nothrow) std::uint16_t[n]);
  if (!out.of || buckets > 65535) return false;
  try {
    constexpr std::size_t kSamplesPerBucket = 64;
    for (std::size_t i = 0; i < buckets * kSamplesPerBucket; ++i)
      sample.push_back(candidates[i * n / (buckets * kSamplesPerBucket)]);
    counts.assign(buckets * buckets, 0);
    negativeZero.assign(buckets, 0);
    out.starts.assign(buckets * buckets, 0);
    out.bounds.assign(buckets + 1, 0);
    std::sort(sample.begin(), sample.end(), Before);
    for (std::size_t b = 1; b < buckets; ++b) splitters.emplace_back(sample[b * kSamplesPerBucket]);
  } catch (...) {
    return false;
  }
  out.count = buckets;
  // A candidate's bucket: the splitters at or before it in the order, counted without a branch.
  auto count = [&](std::int32_t s, std::int32_t) {
    std::size_t* mine = counts.data() + static_cast<std::size_t>(s) * buckets;
    bool zero = false;
    for (std::size_t i = SliceBegin(n, buckets, s); i < SliceBegin(n, buckets, s + 1); ++i) {
      const OrderKey key(candidates[i]);
      std::uint16_t b = 0;
      for (const OrderKey& splitter : splitters) b += !(key < splitter);
      out.of[i] = b;
      ++mine[b];
      zero |= IsNegativeZero(candidates[i].score);
    }
    negativeZero[static_cast<std::size_t>(s)] = zero;
  };
  ParallelFor(team, team, count);
  // Where each slice's share of each bucket goes: buckets in order, slices in order within one.
  std::size_t at = 0;
  for (std::size_t b = 0; b < buckets; ++b) {
    out.bounds[b] = at;
    for (std::size_t s = 0; s < buckets; ++s) {
      out.starts[s * buckets + b] = at;
      at += counts[s * buckets + b];
    }
  }
  out.bounds[buckets] = at;
  for (std::uint8_t zero : negativeZero) out.negativeZero |= zero != 0;
  return true;
}

// Every slice scattered to its buckets' places in a second buffer, each bucket sorted on its
// own, and the buffer read back into the list slice by slice.
template <class Form>
bool SortBuckets(std::vector<MatchCandidate>& candidates, std::int32_t team, Buckets& buckets) {
  using Record = typename Form::Record;
  const std::size_t n = candidates.size(), slices = buckets.count;
  // Written before it is read, and first touched on the team: no serial clearing.
  std::unique_ptr<Record[]> sorted(new (std::nothrow) Record[n]);
  if (!sorted) return false;
  auto scatter = [&](std::int32_t s, std::int32_t) {
    std::size_t* next = buckets.starts.data() + static_cast<std::size_t>(s) * slices;
    for (std::size_t i = SliceBegin(n, slices, s); i < SliceBegin(n, slices, s + 1); ++i)
      sorted[next[buckets.of[i]]++] = Form::In(candidates[i]);
  };
  ParallelFor(team, team, scatter);
  auto sortBucket = [&](std::int32_t b, std::int32_t) {
    Form::Sort(sorted.get() + buckets.bounds[b], sorted.get() + buckets.bounds[b + 1]);
  };
  ParallelFor(team, team, sortBucket);
  auto readBack = [&](std::int32_t s, std::int32_t) {
    for (std::size_t i = SliceBegin(n, slices, s); i < SliceBegin(n, slices, s + 1); ++i)
      candidates[i] = Form::Out(sorted[i]);
  };
  ParallelFor(team, team, readBack);
  return true;
}

// One thread's sort of the candidates' keys (a third faster than of the candidates); false,
// leaving the list as it was, for a list with a score of -0 or without room for the keys.
bool SortAsKeys(std::vector<MatchCandidate>& candidates) {
  std::unique_ptr<OrderKey[]> keys(new (std::nothrow) OrderKey[candidates.size()]);
  if (!keys) return false;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (IsNegativeZero(candidates[i].score)) return false;
    keys[i] = OrderKey(candidates[i]);
  }
  std::sort(keys.get(), keys.get() + candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) candidates[i] = keys[i].Candidate();
  return true;
}

// A sample sort on the team (FindBuckets, SortBuckets).
bool SortOnTeam(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  Buckets buckets;
  if (!FindBuckets(candidates, team, buckets)) return false;
  return buckets.negativeZero ? SortBuckets<AsCandidates>(candidates, team, buckets)
                              : SortBuckets<AsKeys>(candidates, team, buckets);
}

}  // namespace

void SortByScore(std::vector<MatchCandidate>& candidates, std::int32_t team) {
  const std::size_t n = candidates.size();
  if (team > 1 && n >= kMinParallelSort && n <= kMaxParallelSort && SortOnTeam(candidates, team))
    return;
  if (n <= kMaxParallelSort && SortAsKeys(candidates)) return;
  std::sort(candidates.begin(), candidates.end(), Before);
}

}  // namespace imgseek
