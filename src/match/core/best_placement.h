// The best-scoring placement of a search, kept alongside the candidates: on a miss it says how
// close the search came. Scores that are NaN (flat windows) never count.
#pragma once

#include <cstdint>

#include "match/core/match_candidate.h"

namespace imgseek {

struct BestPlacement {
  MatchCandidate best{0, 0, 0.0};
  bool any = false;

  // Higher scores win; equal scores go to the earlier row, then column, as the sorted list of
  // candidates orders them, so the answer is the same for every split of the work.
  void Offer(std::int32_t x, std::int32_t y, double score) {
    if (!(score == score)) return;  // NaN
    if (any && !(score > best.score ||
                 (score == best.score && (y < best.y || (y == best.y && x < best.x)))))
      return;
    best = {x, y, score};
    any = true;
  }
  void Merge(const BestPlacement& other) {
    if (other.any) Offer(other.best.x, other.best.y, other.best.score);
  }
};

}  // namespace imgseek
