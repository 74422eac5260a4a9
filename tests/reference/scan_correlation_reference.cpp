/*
 * Scores every placement in turn on the calling thread, taking window sums from the integral
 * images and the product directly, and appends those that reach the threshold.
 */
#include "match/core/score_window.h"
#include "reference/integral_images.h"
#include "reference/match_reference.h"

namespace imgseek {

void ScanCorrelationReference(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  IntegralImages tables;
  // When the tables cannot be built, the list stays as it was passed in.
  if (!BuildIntegralImages(in.source, tables)) return;
  const std::int32_t w = in.templateWidth, h = in.templateHeight;
  for (std::int32_t y = 0; y + h <= in.source.height; ++y) {
    for (std::int32_t x = 0; x + w <= in.source.width; ++x) {
      const double s = BoxSum(tables.sum.data(), tables.stride, x, y, w, h);
      const double ssq = BoxSum(tables.sumSquares.data(), tables.stride, x, y, w, h);
      const double v = WindowSpread2(s, ssq, in.stats);
      // Nearly flat windows are left out before the product, whatever the threshold.
      if (v <= kVarianceFloor) continue;
      const double d = static_cast<double>(
          DotProductReference(in.source.Row(y), in.templatePixels, w, h, in.source.stride, x));
      const double score = ScoreFromSpread(s, v, d, in.stats);
      if (score >= in.threshold) candidates.push_back({x, y, score});
    }
  }
}

}  // namespace imgseek
