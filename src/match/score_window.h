// The score of one placement from its exact sums, in the one order of double operations that
// every path of the scan uses, so that every build and kernel gives the same bits.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "match/template_stats.h"

namespace imgseek {

// v is N times the window's variance. A window that is not flat has v >= (N - 1) / N >= 1/2,
// so with whole-number pixels the floor skips exactly the windows whose pixels are all equal.
constexpr double kVarianceFloor = 0.00001;

// N times the window's variance: Ssq - S*S/N, S*S formed first.
inline double WindowSpread2(double s, double ssq, const TemplateStats& t) {
  return ssq - s * s / t.n;
}

// The score of a window with v = WindowSpread2(...) above the floor and cross term d:
// (D - S*T/N) / (sqrt(v) * spread), or 0 when that denominator is 0 (a flat template).
inline double ScoreFromSpread(double s, double v, double d, const TemplateStats& t) {
  const double denominator = std::sqrt(v) * t.spread;
  return denominator == 0.0 ? 0.0 : (d - s * t.sum / t.n) / denominator;
}

// The whole definition; NaN (which reaches no threshold) for a window under the variance floor.
inline double ScoreWindow(double s, double ssq, double d, const TemplateStats& t) {
  const double v = WindowSpread2(s, ssq, t);
  if (v <= kVarianceFloor) return std::numeric_limits<double>::quiet_NaN();
  return ScoreFromSpread(s, v, d, t);
}

}  // namespace imgseek
