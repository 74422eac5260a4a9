// The 1.1 interface's scores within [-1, 1], which the definition promises and rounding does not:
// about one exact copy in four computes as 1.0000000000000002, one inverted copy in four as
// -1.0000000000000002. The 1.1 interface reports each score clamped and keeps a placement
// exactly when its clamped score reaches the threshold; the three original functions print and
// compare the score as computed, and their answers stay as they always were.
#pragma once

namespace imgseek {

// The threshold to give the scan, which keeps computed scores s >= t: keeps s exactly when
// ReportedScore(s) >= threshold. They differ only past the ends: at a threshold of -1 or less
// every clamped score reaches it, so every scored placement must (-2 is below every computed
// score, which lies within a few roundings of [-1, 1]); above 1 none does, and none computed
// reaches 2 (a finite, positive threshold also lets the scan's cheap test skip the exact scores).
// Between them clamping changes no answer: s > 1 passes both, s < -1 neither. NaN (a flat
// window) reaches no threshold either way.
inline double ScanThreshold(double threshold) {
  if (threshold <= -1.0) return -2.0;
  if (threshold > 1.0) return 2.0;
  return threshold;
}

// A computed score as the 1.1 interface reports it; NaN stays NaN.
inline double ReportedScore(double score) {
  return score > 1.0 ? 1.0 : score < -1.0 ? -1.0 : score;
}

}  // namespace imgseek
