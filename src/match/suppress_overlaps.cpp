#include "match/suppress_overlaps.h"

#include <algorithm>
#include <limits>

namespace imgseek {
namespace {

// The overlap test of the greedy walk, in its exact integer and double arithmetic: true when
// kept candidate `a` takes `b` away.
inline bool Suppresses(const MatchCandidate& a, const MatchCandidate& b, std::int32_t w,
                       std::int32_t h, double area, double overlapRatio) {
  const std::int32_t overlapHeight = std::min(a.y, b.y) + h - std::max(a.y, b.y);
  if (overlapHeight <= 0) return false;
  const std::int32_t overlapWidth = std::min(a.x, b.x) + w - std::max(a.x, b.x);
  if (overlapWidth <= 0) return false;
  // Touching rectangles share nothing; a quotient equal to the ratio does not suppress.
  return static_cast<double>(overlapWidth * overlapHeight) / area > overlapRatio;
}

// Buckets of kept candidates over cells of at least w x h pixels. Two rectangles that share a
// pixel differ by less than w in x and less than h in y, so they lie in the same or in
// neighbouring cells: a candidate needs testing only against the kept ones of 3 x 3 cells.
class KeptGrid {
 public:
  KeptGrid(const std::vector<MatchCandidate>& candidates, std::int32_t w, std::int32_t h) {
    std::int32_t minX = std::numeric_limits<std::int32_t>::max(), minY = minX;
    std::int32_t maxX = std::numeric_limits<std::int32_t>::min(), maxY = maxX;
    for (const MatchCandidate& c : candidates) {
      minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
      minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    originX_ = minX, originY_ = minY;
    cellW_ = w, cellH_ = h;
    // Widely scattered candidates would need more cells than candidates; wider cells keep the
    // index at a few cells a candidate and stay correct, since any cell of at least w x h does.
    const std::int64_t limit = 4 * static_cast<std::int64_t>(candidates.size()) + 64;
    for (;;) {
      columns_ = (static_cast<std::int64_t>(maxX) - minX) / cellW_ + 1;
      rows_ = (static_cast<std::int64_t>(maxY) - minY) / cellH_ + 1;
      if (columns_ <= limit && rows_ <= limit && columns_ * rows_ <= limit) break;
      if (columns_ > rows_) cellW_ *= 2; else cellH_ *= 2;
    }
    head_.assign(static_cast<std::size_t>(columns_ * rows_), -1);
    next_.reserve(candidates.size());
  }

  // True when a kept candidate takes `c` away.
  bool Conflicts(const std::vector<MatchCandidate>& kept, const MatchCandidate& c, std::int32_t w,
                 std::int32_t h, double area, double overlapRatio) const {
    const std::int64_t cx = Column(c), cy = Row(c);
    for (std::int64_t gy = std::max<std::int64_t>(cy - 1, 0); gy <= std::min(cy + 1, rows_ - 1); ++gy)
      for (std::int64_t gx = std::max<std::int64_t>(cx - 1, 0); gx <= std::min(cx + 1, columns_ - 1);
           ++gx)
        for (std::int32_t k = head_[static_cast<std::size_t>(gy * columns_ + gx)]; k >= 0; k = next_[k])
          if (Suppresses(kept[k], c, w, h, area, overlapRatio)) return true;
    return false;
  }

  // Files kept candidate number `index` (its position in the kept list) under its cell.
  void Add(const MatchCandidate& c, std::int32_t index) {
    std::int32_t& head = head_[static_cast<std::size_t>(Row(c) * columns_ + Column(c))];
    next_.push_back(head);
    head = index;
  }

 private:
  std::int64_t Column(const MatchCandidate& c) const {
    return (static_cast<std::int64_t>(c.x) - originX_) / cellW_;
  }
  std::int64_t Row(const MatchCandidate& c) const {
    return (static_cast<std::int64_t>(c.y) - originY_) / cellH_;
  }

  std::int64_t originX_ = 0, originY_ = 0, cellW_ = 1, cellH_ = 1, columns_ = 1, rows_ = 1;
  std::vector<std::int32_t> head_;  // per cell: the last kept candidate filed there, or -1
  std::vector<std::int32_t> next_;  // per kept candidate: the one filed before it in its cell
};

}  // namespace

void SortByScore(std::vector<MatchCandidate>& candidates) {
  std::sort(candidates.begin(), candidates.end(),
            [](const MatchCandidate& a, const MatchCandidate& b) { return a.score > b.score; });
}

std::vector<MatchCandidate> SuppressSortedPairwise(const std::vector<MatchCandidate>& sorted,
                                                   std::int32_t w, std::int32_t h,
                                                   double overlapRatio) {
  std::vector<MatchCandidate> kept;
  const std::size_t n = sorted.size();
  kept.reserve(n);
  // One suppression flag per sorted candidate, 32 to a word.
  std::vector<std::uint32_t> suppressed((n + 31) / 32, 0u);
  auto isSuppressed = [&](std::size_t i) { return (suppressed[i / 32] >> (i % 32)) & 1u; };

  const double area = static_cast<double>(w * h);
  for (std::size_t i = 0; i < n; ++i) {
    if (isSuppressed(i)) continue;
    kept.push_back(sorted[i]);
    for (std::size_t j = i + 1; j < n; ++j)
      if (!isSuppressed(j) && Suppresses(sorted[i], sorted[j], w, h, area, overlapRatio))
        suppressed[j / 32] |= 1u << (j % 32);
  }
  return kept;
}

std::vector<MatchCandidate> SuppressSortedGrid(const std::vector<MatchCandidate>& sorted,
                                               std::int32_t w, std::int32_t h,
                                               double overlapRatio) {
  // The greedy walk drops a candidate exactly when some candidate kept before it overlaps it
  // too much; asking the kept ones nearby gives the same verdict for every candidate.
  std::vector<MatchCandidate> kept;
  if (sorted.empty()) return kept;
  kept.reserve(sorted.size());
  // A share can never exceed 1, so a ratio of 1 or more drops nothing.
  if (overlapRatio >= 1.0) {
    kept = sorted;
    return kept;
  }
  const double area = static_cast<double>(w * h);
  KeptGrid grid(sorted, w, h);
  for (const MatchCandidate& c : sorted) {
    if (grid.Conflicts(kept, c, w, h, area, overlapRatio)) continue;
    grid.Add(c, static_cast<std::int32_t>(kept.size()));
    kept.push_back(c);
  }
  return kept;
}

std::vector<MatchCandidate> SuppressOverlaps(std::vector<MatchCandidate>& candidates, std::int32_t w,
                                             std::int32_t h, double overlapRatio) {
  if (candidates.empty()) return {};
  SortByScore(candidates);
  return SuppressSortedGrid(candidates, w, h, overlapRatio);
}

}  // namespace imgseek
