// The placements that kept candidates take away, as one bit a placement, for the greedy walk of
// small templates: asking about a candidate reads one bit, and keeping one sets its
// neighbourhood's bits, a few rows of one 64-bit word each. Most candidates of a crowded list are
// dropped and few kept, so this reads far less than testing each candidate's neighbourhood for
// kept ones, and the map of a 1080p image (257 kB) stays in the core's cache, where the walk in
// score order would wait on memory for the grid's cells (4 MB) at every step. Since the overlap
// test depends only on the offset between two placements, the offsets that a kept one takes
// away are asked of the test once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek {

class KeptBits {
 public:
  // The smallest rectangle that holds the candidates' positions (the grid walk's too).
  struct Extent {
    std::int64_t minX, minY, maxX, maxY;
  };
  static Extent ExtentOf(const std::vector<MatchCandidate>& candidates);

  // Whether the map serves `count` candidates within `extent` (count > 0): a neighbourhood of
  // at most kMaxReachBits a row and a map no larger than the grid's storage for them.
  static bool Fits(const Extent& extent, std::size_t count, std::int32_t w, std::int32_t h,
                   double overlapRatio);

  // Throws std::bad_alloc. Only where Fits holds.
  KeptBits(const Extent& extent, std::int32_t w, std::int32_t h, double overlapRatio);

  // True when a kept candidate takes `c` away (the template and ratio are the constructor's).
  // One bit, set by Add.
  bool Conflicts(const MatchCandidate& c) const {
    const std::int64_t bit = c.x - originX_;
    return (bits_[static_cast<std::size_t>((c.y - originY_) * stride_ + (bit >> 3))] >> (bit & 7) &
            1) != 0;
  }
  bool Conflicts(const MatchCandidate& c, std::int32_t, std::int32_t, double, double) const {
    return Conflicts(c);
  }
  // Marks the placements that `c`, now kept, takes away.
  void Add(const MatchCandidate& c);

 private:
  static constexpr std::int32_t kMaxReachBits = 57;  // a byte-aligned 64-bit word holds them

  std::int64_t originX_ = 0, originY_ = 0;  // the position of bit 0 of row 0
  std::int32_t reachX_ = 0, reachY_ = 0;    // how far a suppressing kept candidate can lie
  std::int64_t stride_ = 0;                 // bytes a row
  // Per row of a kept candidate's neighbourhood (dy = -reachY .. reachY), bit reachX + dx set
  // where it takes away the placement at that offset from it.
  std::vector<std::uint64_t> takenAway_;
  std::vector<std::uint8_t> bits_;
};

}  // namespace imgseek
