#include "match/suppress/suppress_overlaps.h"

#include <algorithm>
#include <cstddef>

#include "match/suppress/kept_bits.h"
#include "match/suppress/overlap_test.h"

namespace imgseek {
namespace {

// The positions of kept candidates, filed by cells. Two rectangles that share a pixel differ
// by less than w in x and less than h in y; with a ratio of at least 1/2 a suppressing pair
// shares more than half the area, so (w - |dx|) x h > w x h / 2 and |dx| < w / 2, and likewise
// |dy| < h / 2. With cells at least that large, a candidate need be tested only against the
// kept ones of its own and the eight neighbouring cells.
class KeptGrid {
 public:
  // `extent`: the candidates', `count` of them.
  KeptGrid(const KeptBits::Extent& extent, std::size_t count, std::int32_t w, std::int32_t h,
           double overlapRatio) {
    originX_ = extent.minX, originY_ = extent.minY;
    const bool halfCells = overlapRatio >= 0.5;
    cellW_ = halfCells ? (static_cast<std::int64_t>(w) + 1) / 2 : w;
    cellH_ = halfCells ? (static_cast<std::int64_t>(h) + 1) / 2 : h;
    // Widely scattered or dense candidates would need more cells than candidates; wider cells
    // keep the index at one cell per two candidates (16 bytes a candidate, next to the 16 of the
    // candidate itself) and stay correct, since any larger cell does.
    const std::int64_t limit = static_cast<std::int64_t>(count) / 2 + 64;
    for (;;) {
      columns_ = (extent.maxX - extent.minX) / cellW_ + 1;
      rows_ = (extent.maxY - extent.minY) / cellH_ + 1;
      if (columns_ <= limit && rows_ <= limit && columns_ * rows_ <= limit) break;
      if (columns_ > rows_) cellW_ *= 2;
      else cellH_ *= 2;
    }
    cells_.assign(static_cast<std::size_t>(columns_ * rows_), Cell{});
  }

  // True when a kept candidate takes `c` away.
  bool Conflicts(const MatchCandidate& c, std::int32_t w, std::int32_t h, double area,
                 double overlapRatio) const {
    const std::int64_t cx = Column(c), cy = Row(c);
    const std::int64_t x0 = std::max<std::int64_t>(cx - 1, 0), x1 = std::min(cx + 1, columns_ - 1);
    for (std::int64_t gy = std::max<std::int64_t>(cy - 1, 0); gy <= std::min(cy + 1, rows_ - 1);
         ++gy) {
      for (std::int64_t gx = x0; gx <= x1; ++gx) {
        const Cell& cell = cells_[static_cast<std::size_t>(gy * columns_ + gx)];
        for (std::int32_t k = 0; k < cell.count && k < kSlots; ++k)
          if (Suppresses(cell.x[k], cell.y[k], c, w, h, area, overlapRatio)) return true;
        for (std::int32_t k = cell.overflow; k >= 0; k = overflow_[k].next)
          if (Suppresses(overflow_[k].x, overflow_[k].y, c, w, h, area, overlapRatio)) return true;
      }
    }
    return false;
  }

  void Add(const MatchCandidate& c) {
    Cell& cell = cells_[static_cast<std::size_t>(Row(c) * columns_ + Column(c))];
    if (cell.count < kSlots) {
      cell.x[cell.count] = c.x, cell.y[cell.count] = c.y;
    } else {
      overflow_.push_back({c.x, c.y, cell.overflow});
      cell.overflow = static_cast<std::int32_t>(overflow_.size() - 1);
    }
    ++cell.count;
  }

 private:
  // A cell holds its first kept positions itself (one cache line per cell), the rest in a list.
  static constexpr std::int32_t kSlots = 3;
  struct Cell {
    std::int32_t count = 0;
    std::int32_t overflow = -1;  // the last overflow entry, or -1
    std::int32_t x[kSlots] = {}, y[kSlots] = {};
  };
  struct Overflow {
    std::int32_t x, y, next;
  };

  std::int64_t Column(const MatchCandidate& c) const {
    return (static_cast<std::int64_t>(c.x) - originX_) / cellW_;
  }
  std::int64_t Row(const MatchCandidate& c) const {
    return (static_cast<std::int64_t>(c.y) - originY_) / cellH_;
  }

  std::int64_t originX_ = 0, originY_ = 0, cellW_ = 1, cellH_ = 1, columns_ = 1, rows_ = 1;
  std::vector<Cell> cells_;
  std::vector<Overflow> overflow_;
};

// The greedy walk over `sorted` with `kept` finding the kept candidates near each one. The
// kept ones move down over the dropped ones: the walk reads at i and writes at k <= i.
template <class Kept>
void Walk(std::vector<MatchCandidate>& sorted, Kept& kept, std::int32_t w, std::int32_t h,
          double overlapRatio) {
  const double area = static_cast<double>(w * h);
  std::size_t k = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const MatchCandidate c = sorted[i];
    if (kept.Conflicts(c, w, h, area, overlapRatio)) continue;
    kept.Add(c);
    sorted[k++] = c;
  }
  sorted.resize(k);
}

// A share can never exceed 1, so a ratio of 1 or more drops nothing; nor does a rectangle
// without area share any pixel.
bool DropsNothing(const std::vector<MatchCandidate>& sorted, std::int32_t w, std::int32_t h,
                  double overlapRatio) {
  return sorted.empty() || overlapRatio >= 1.0 || w <= 0 || h <= 0;
}

}  // namespace

std::vector<MatchCandidate> SuppressSortedGrid(const std::vector<MatchCandidate>& sorted,
                                               std::int32_t w, std::int32_t h,
                                               double overlapRatio) {
  std::vector<MatchCandidate> kept = sorted;
  if (DropsNothing(kept, w, h, overlapRatio)) return kept;
  KeptGrid grid(KeptBits::ExtentOf(kept), kept.size(), w, h, overlapRatio);
  Walk(kept, grid, w, h, overlapRatio);
  return kept;
}

bool SuppressSortedBits(const std::vector<MatchCandidate>& sorted, std::int32_t w, std::int32_t h,
                        double overlapRatio, std::vector<MatchCandidate>& kept) {
  kept = sorted;
  if (DropsNothing(kept, w, h, overlapRatio)) return true;
  const KeptBits::Extent extent = KeptBits::ExtentOf(kept);
  if (!KeptBits::Fits(extent, kept.size(), w, h, overlapRatio)) return false;
  KeptBits bits(extent, w, h, overlapRatio);
  Walk(kept, bits, w, h, overlapRatio);
  return true;
}

void SuppressSortedInPlace(std::vector<MatchCandidate>& sorted, std::int32_t w, std::int32_t h,
                           double overlapRatio) {
  // The greedy walk drops a candidate exactly when some candidate kept before it overlaps it
  // too much; asking the kept ones nearby gives the same verdict for every candidate.
  if (DropsNothing(sorted, w, h, overlapRatio)) return;
  const KeptBits::Extent extent = KeptBits::ExtentOf(sorted);
  if (KeptBits::Fits(extent, sorted.size(), w, h, overlapRatio)) {
    KeptBits bits(extent, w, h, overlapRatio);
    Walk(sorted, bits, w, h, overlapRatio);
    return;
  }
  KeptGrid grid(extent, sorted.size(), w, h, overlapRatio);
  Walk(sorted, grid, w, h, overlapRatio);
}

std::vector<MatchCandidate> SuppressOverlaps(std::vector<MatchCandidate>& candidates,
                                             std::int32_t w, std::int32_t h, double overlapRatio,
                                             std::int32_t team) {
  SortByScore(candidates, team);
  SuppressSortedInPlace(candidates, w, h, overlapRatio);
  return std::move(candidates);
}

}  // namespace imgseek
