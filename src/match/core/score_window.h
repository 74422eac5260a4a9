// The score of one placement from its exact sums, in the one order of double operations that
// every path of the scan uses, so that every build and kernel gives the same bits.
//
// The functions are static: the AVX2 unit includes them too, and an out-of-line copy built for
// AVX2 must never be the one that the linker picks for the baseline code.
#pragma once

#include <cmath>
#include <cstdint>

#include "match/core/template_stats.h"

namespace imgseek {

// v is N times the window's variance. A window that is not flat has v >= (N - 1) / N >= 1/2,
// so with whole-number pixels the floor skips exactly the windows whose pixels are all equal.
constexpr double kVarianceFloor = 0.00001;

// The score of a skipped window: NaN reaches no threshold. A constant rather than a call to
// numeric_limits, which an unoptimised AVX2 unit could emit out of line.
constexpr double kNoScore = __builtin_nan("");

// N times the window's variance: Ssq - S*S/N, S*S formed first.
static inline double WindowSpread2(double s, double ssq, const TemplateStats& t) {
  return ssq - s * s / t.n;
}

// The score of a window with v = WindowSpread2(...) above the floor and cross term d:
// (D - S*T/N) / (sqrt(v) * spread), or 0 when that denominator is 0 (a flat template).
static inline double ScoreFromSpread(double s, double v, double d, const TemplateStats& t) {
  const double denominator = std::sqrt(v) * t.spread;
  return denominator == 0.0 ? 0.0 : (d - s * t.sum / t.n) / denominator;
}

// The whole definition; NaN (which reaches no threshold) for a window under the variance floor.
static inline double ScoreWindow(double s, double ssq, double d, const TemplateStats& t) {
  const double v = WindowSpread2(s, ssq, t);
  if (v <= kVarianceFloor) return kNoScore;
  return ScoreFromSpread(s, v, d, t);
}

}  // namespace imgseek
