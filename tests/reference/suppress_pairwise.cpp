/*
 * Walks the list greedily: an entry not yet suppressed is kept and suppresses later entries that
 * overlap it too much. Earlier entries win, so the caller's sort order decides the result.
 */
#include <algorithm>

#include "reference/match_reference.h"

namespace imgseek {

std::vector<MatchCandidate> SuppressSortedPairwise(const std::vector<MatchCandidate>& sorted,
                                                   std::int32_t w, std::int32_t h,
                                                   double overlapRatio) {
  std::vector<MatchCandidate> kept;
  std::vector<bool> suppressed(sorted.size(), false);
  const double area = static_cast<double>(w) * h;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    // A suppressed entry is passed over before the inner loop, so it suppresses nothing itself.
    if (suppressed[i]) continue;
    const MatchCandidate& a = sorted[i];
    kept.push_back(a);
    for (std::size_t j = i + 1; j < sorted.size(); ++j) {
      const MatchCandidate& b = sorted[j];
      // Computed in 64 bits so that x + w cannot overflow. For 10 x 10 boxes at x = 0 and 4 on one
      // row, across is 6, down is 10 and the share 0.6.
      const std::int64_t across = std::min<std::int64_t>(a.x, b.x) + w - std::max(a.x, b.x);
      const std::int64_t down = std::min<std::int64_t>(a.y, b.y) + h - std::max(a.y, b.y);
      // Rectangles that only touch share nothing; a share equal to the ratio does not suppress.
      if (across > 0 && down > 0 && static_cast<double>(across * down) / area > overlapRatio)
        suppressed[j] = true;
    }
  }
  return kept;
}

}  // namespace imgseek
