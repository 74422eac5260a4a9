#include "match/suppress_overlaps.h"

#include <algorithm>

namespace imgseek {

std::vector<MatchCandidate> SuppressOverlaps(std::vector<MatchCandidate>& candidates, std::int32_t w,
                                             std::int32_t h, double overlapRatio) {
  std::vector<MatchCandidate> kept;
  if (candidates.empty()) return kept;

  std::sort(candidates.begin(), candidates.end(),
            [](const MatchCandidate& a, const MatchCandidate& b) { return a.score > b.score; });

  const std::size_t n = candidates.size();
  kept.reserve(n);
  // One suppression flag per sorted candidate, 32 to a word.
  std::vector<std::uint32_t> suppressed((n + 31) / 32, 0u);
  auto isSuppressed = [&](std::size_t i) { return (suppressed[i / 32] >> (i % 32)) & 1u; };

  const double area = static_cast<double>(w * h);
  for (std::size_t i = 0; i < n; ++i) {
    if (isSuppressed(i)) continue;
    const MatchCandidate& a = candidates[i];
    kept.push_back(a);
    for (std::size_t j = i + 1; j < n; ++j) {
      if (isSuppressed(j)) continue;
      const MatchCandidate& b = candidates[j];
      const std::int32_t overlapHeight = std::min(a.y, b.y) + h - std::max(a.y, b.y);
      if (overlapHeight <= 0) continue;
      const std::int32_t overlapWidth = std::min(a.x, b.x) + w - std::max(a.x, b.x);
      if (overlapWidth <= 0) continue;
      // Touching rectangles share nothing; a quotient equal to the ratio does not suppress.
      if (static_cast<double>(overlapWidth * overlapHeight) / area > overlapRatio)
        suppressed[j / 32] |= 1u << (j % 32);
    }
  }
  return kept;
}

}  // namespace imgseek
