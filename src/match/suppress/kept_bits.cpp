#include "match/suppress/kept_bits.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "match/suppress/overlap_test.h"

namespace imgseek {
namespace {

// Two rectangles that share a pixel differ by less than w in x and h in y; with a ratio of at
// least 1/2 a suppressing pair shares more than half the area, so |dx| < w / 2 and |dy| < h / 2.
std::int32_t Reach(std::int32_t side, double overlapRatio) {
  return overlapRatio >= 0.5 ? (side + 1) / 2 - 1 : side - 1;
}

using Extent = KeptBits::Extent;

// Bytes a row for the extent's columns and the reach on both sides, and 8 more so that the last
// word stays inside.
std::int64_t RowBytes(const Extent& e, std::int32_t reachX) {
  return (e.maxX - e.minX + 1 + 2 * static_cast<std::int64_t>(reachX) + 7) / 8 + 8;
}

// Eight bytes as a little-endian word, on every processor (one load where it is little-endian).
std::uint64_t LoadWord(const std::uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
#else
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
#endif
}

// The word back as LoadWord read it.
void StoreWord(std::uint8_t* p, std::uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &v, sizeof v);
#else
  for (int i = 0; i < 8; ++i, v >>= 8) p[i] = static_cast<std::uint8_t>(v);
#endif
}

}  // namespace

Extent KeptBits::ExtentOf(const std::vector<MatchCandidate>& candidates) {
  Extent e{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max(),
           std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
  for (const MatchCandidate& c : candidates) {
    e.minX = std::min<std::int64_t>(e.minX, c.x), e.maxX = std::max<std::int64_t>(e.maxX, c.x);
    e.minY = std::min<std::int64_t>(e.minY, c.y), e.maxY = std::max<std::int64_t>(e.maxY, c.y);
  }
  return e;
}

bool KeptBits::Fits(const Extent& e, std::size_t count, std::int32_t w, std::int32_t h,
                    double overlapRatio) {
  const std::int32_t reachX = Reach(w, overlapRatio), reachY = Reach(h, overlapRatio);
  if (2 * static_cast<std::int64_t>(reachX) + 1 > kMaxReachBits ||
      2 * static_cast<std::int64_t>(reachY) + 1 > kMaxReachBits)
    return false;
  const std::int64_t rows = e.maxY - e.minY + 1 + 2 * static_cast<std::int64_t>(reachY);
  const std::int64_t columnBytes = RowBytes(e, reachX);
  // The grid holds about 16 bytes a candidate; the map may take as much, and at least what a
  // 4K frame's placements take (a megabyte), cleared faster than a few thousand candidates
  // are walked on the grid.
  const std::int64_t budget = 16 * static_cast<std::int64_t>(count) + (std::int64_t{1} << 20);
  return columnBytes <= budget && rows <= budget / columnBytes;
}

KeptBits::KeptBits(const Extent& e, std::int32_t w, std::int32_t h, double overlapRatio)
    : reachX_(Reach(w, overlapRatio)), reachY_(Reach(h, overlapRatio)) {
  originX_ = e.minX - reachX_, originY_ = e.minY - reachY_;
  stride_ = RowBytes(e, reachX_);
  bits_.assign(static_cast<std::size_t>(
                   stride_ * (e.maxY - e.minY + 1 + 2 * static_cast<std::int64_t>(reachY_))),
               0);
  // Whether a kept candidate suppresses another depends only on their offsets: the overlap
  // test itself, asked once for every offset of the neighbourhood, gives the bits it sets.
  const double area = static_cast<double>(w * h);
  for (std::int32_t dy = -reachY_; dy <= reachY_; ++dy) {
    std::uint64_t row = 0;
    for (std::int32_t dx = -reachX_; dx <= reachX_; ++dx) {
      const MatchCandidate placement{dx, dy, 0.0};
      if (Suppresses(0, 0, placement, w, h, area, overlapRatio))
        row |= std::uint64_t{1} << (dx + reachX_);
    }
    takenAway_.push_back(row);
  }
}

void KeptBits::Add(const MatchCandidate& c) {
  const std::int64_t first = c.x - originX_ - reachX_;  // the neighbourhood's first column, >= 0
  std::uint8_t* at = bits_.data() + (c.y - originY_ - reachY_) * stride_ + (first >> 3);
  const int shift = static_cast<int>(first & 7);
  for (const std::uint64_t row : takenAway_) {
    StoreWord(at, LoadWord(at) | row << shift);
    at += stride_;
  }
}

}  // namespace imgseek
