#include "match/scan_correlation.h"

#include <cmath>

#include "match/dot_product.h"

namespace imgseek {
namespace {

// v is N times the window's variance. A window that is not flat has v >= (N - 1) / N >= 1/2,
// so with whole-number pixels the floor skips exactly the windows whose pixels are all equal.
constexpr double kVarianceFloor = 0.00001;

// Scores placement (x, y): the window's sum and sum of squares come from the tables, the cross
// term from the dot-product kernel. Every operation is plain double arithmetic in this order,
// so every build gives the same bits.
inline bool Score(const ScanInput& in, DotProductKernel dot, std::int32_t x, std::int32_t y,
                  double& score) {
  const std::int32_t stride = in.tables->stride;
  const std::int32_t w = in.templateWidth, h = in.templateHeight;
  const double n = in.stats.n;
  const double s = BoxSum(in.tables->sum.data(), stride, x, y, w, h);
  const double ssq = BoxSum(in.tables->sumSquares.data(), stride, x, y, w, h);
  const double v = ssq - s * s / n;
  if (v <= kVarianceFloor) return false;
  const double sigmaS = std::sqrt(v);
  const double d = static_cast<double>(
      dot(in.source + static_cast<std::ptrdiff_t>(y) * in.sourceWidth, in.templatePixels, w, h,
          in.sourceWidth, x));
  const double denominator = sigmaS * in.stats.spread;
  score = denominator == 0.0 ? 0.0 : (d - s * in.stats.sum / n) / denominator;
  return true;
}

}  // namespace

bool ScanCorrelation(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  const DotProductKernel dot = SelectDotProductKernel();
  const std::int32_t rows = in.sourceHeight - in.templateHeight + 1;
  const std::int32_t columns = in.sourceWidth - in.templateWidth + 1;
  bool failed = false;

#pragma omp parallel
  {
    // No exception may leave the region: each thread catches its own and reports it under the
    // merge lock, after the loop.
    std::vector<MatchCandidate> local;
    bool ok = true;
    try {
      local.reserve(100);
    } catch (...) {
      ok = false;
    }

#pragma omp for schedule(dynamic, 1)
    for (std::int32_t y = 0; y < rows; ++y) {
      if (!ok) continue;
      try {
        for (std::int32_t x = 0; x < columns; ++x) {
          double score;
          if (Score(in, dot, x, y, score) && score >= in.threshold) local.push_back({x, y, score});
        }
      } catch (...) {
        ok = false;
      }
    }

#pragma omp critical
    {
      if (!ok) {
        failed = true;
      } else {
        try {
          candidates.insert(candidates.end(), local.begin(), local.end());
        } catch (...) {
          failed = true;
        }
      }
    }
  }
  return !failed;
}

}  // namespace imgseek
