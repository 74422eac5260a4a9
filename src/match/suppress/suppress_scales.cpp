#include "match/suppress/suppress_scales.h"

#include <algorithm>
#include <limits>

namespace imgseek {
namespace {

// True when kept `a` takes `b` away: the shared area over the smaller area, in doubles, as the
// one-size walk divides the shared area by the template's.
bool Suppresses(const ScaledCandidate& a, const ScaledCandidate& b, double overlapRatio) {
  const std::int64_t overlapHeight =
      std::min<std::int64_t>(a.y + static_cast<std::int64_t>(a.height),
                             b.y + static_cast<std::int64_t>(b.height)) -
      std::max(a.y, b.y);
  if (overlapHeight <= 0) return false;
  const std::int64_t overlapWidth =
      std::min<std::int64_t>(a.x + static_cast<std::int64_t>(a.width),
                             b.x + static_cast<std::int64_t>(b.width)) -
      std::max(a.x, b.x);
  if (overlapWidth <= 0) return false;
  const std::int64_t areaA = static_cast<std::int64_t>(a.width) * a.height;
  const std::int64_t areaB = static_cast<std::int64_t>(b.width) * b.height;
  const double smaller = static_cast<double>(std::min(areaA, areaB));
  return static_cast<double>(overlapWidth * overlapHeight) / smaller > overlapRatio;
}

}  // namespace

void SortScaled(std::vector<ScaledCandidate>& candidates) {
  std::sort(candidates.begin(), candidates.end(),
            [](const ScaledCandidate& a, const ScaledCandidate& b) {
              if (a.score != b.score) return a.score > b.score;
              if (a.y != b.y) return a.y < b.y;
              if (a.x != b.x) return a.x < b.x;
              return a.scale < b.scale;
            });
}

void SuppressScaledInPlace(std::vector<ScaledCandidate>& sorted, double overlapRatio) {
  // A share never exceeds 1: a ratio of 1 or more drops nothing.
  if (sorted.empty() || overlapRatio >= 1.0) return;
  // Two rectangles that share a pixel differ by less than the larger width in x and the larger
  // height in y: with cells that large, a candidate meets only the kept ones of its own and the
  // eight neighbouring cells. Cells double until there are at most about half as many as
  // candidates (any larger cell stays correct).
  std::int64_t minX = std::numeric_limits<std::int32_t>::max(), minY = minX,
               maxX = std::numeric_limits<std::int32_t>::min(), maxY = maxX, cellW = 1, cellH = 1;
  for (const ScaledCandidate& c : sorted) {
    minX = std::min<std::int64_t>(minX, c.x), maxX = std::max<std::int64_t>(maxX, c.x);
    minY = std::min<std::int64_t>(minY, c.y), maxY = std::max<std::int64_t>(maxY, c.y);
    cellW = std::max<std::int64_t>(cellW, c.width), cellH = std::max<std::int64_t>(cellH, c.height);
  }
  const std::int64_t limit = static_cast<std::int64_t>(sorted.size()) / 2 + 64;
  std::int64_t columns = 0, rows = 0;
  for (;;) {
    columns = (maxX - minX) / cellW + 1;
    rows = (maxY - minY) / cellH + 1;
    if (columns <= limit && rows <= limit && columns * rows <= limit) break;
    if (columns > rows) cellW *= 2;
    else cellH *= 2;
  }
  // Kept candidates by cell: the last one filed and, per kept one, the one filed before it.
  std::vector<std::int32_t> head(static_cast<std::size_t>(columns * rows), -1), next;
  next.reserve(sorted.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const ScaledCandidate c = sorted[i];
    const std::int64_t cx = (c.x - minX) / cellW, cy = (c.y - minY) / cellH;
    bool dropped = false;
    for (std::int64_t gy = std::max<std::int64_t>(cy - 1, 0);
         gy <= std::min(cy + 1, rows - 1) && !dropped; ++gy)
      for (std::int64_t gx = std::max<std::int64_t>(cx - 1, 0);
           gx <= std::min(cx + 1, columns - 1) && !dropped; ++gx)
        for (std::int32_t j = head[static_cast<std::size_t>(gy * columns + gx)]; j >= 0;
             j = next[static_cast<std::size_t>(j)])
          if (Suppresses(sorted[static_cast<std::size_t>(j)], c, overlapRatio)) {
            dropped = true;
            break;
          }
    if (dropped) continue;
    // The kept ones move down over the dropped ones (k <= i), and keep their index there.
    sorted[k] = c;
    std::int32_t& cell = head[static_cast<std::size_t>(cy * columns + cx)];
    next.push_back(cell);
    cell = static_cast<std::int32_t>(k);
    ++k;
  }
  sorted.resize(k);
}

}  // namespace imgseek
