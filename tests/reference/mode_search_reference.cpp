/*
 * Runs a multi-scale template search by brute force, so that results can be compared with faster
 * code. PlainModeSearch takes a scaled template from PlainScaled for each scale, PlainModeScan
 * tries every placement that fits, and PlainModeScore rates each one. Hits of all scales meet in
 * one list, which is sorted best first before the greedy walk, because that walk lets earlier hits
 * suppress later ones. The functions share no state beyond their arguments.
 */
#include "reference/mode_search_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "match/resize/resize_plane.h"

namespace imgseek {

// The caller keeps the template inside the source at (x, y); nothing is checked here. Sums stay in
// 64-bit integers, so rounding starts only with the doubles below.
double PlainModeScore(const PlainPlanes& source, const PlainPlanes& templ, std::int32_t x,
                      std::int32_t y) {
  const std::int32_t C = templ.channels, w = templ.width, h = templ.height;
  std::int64_t n = 0, S[3] = {}, T[3] = {}, Q = 0, Tsq = 0, D = 0;
  for (std::int32_t r = 0; r < h; ++r)
    for (std::int32_t k = 0; k < w; ++k) {
      const std::size_t ti = static_cast<std::size_t>(r) * w + k;
      // A masked-out pixel leaves every channel at once, so n counts pixels, not samples.
      if (!templ.mask.empty() && templ.mask[ti] == 0) continue;
      ++n;
      const std::size_t si = static_cast<std::size_t>(y + r) * source.width + x + k;
      for (std::int32_t c = 0; c < C; ++c) {
        const std::int64_t s = source.planes[c][si], t = templ.planes[c][ti];
        // S and T stay per channel, so each channel is centred on its own mean; Q, Tsq and D pool
        // the channels.
        S[c] += s, T[c] += t, Q += s * s, Tsq += t * t, D += s * t;
      }
    }
  const double N = static_cast<double>(n);
  double SS = 0, ST = 0, TT = 0;
  for (std::int32_t c = 0; c < C; ++c) {
    const double s = static_cast<double>(S[c]), t = static_cast<double>(T[c]);
    // Left to right from the first channel's product (0 + p is p exactly).
    SS = c == 0 ? s * s : SS + s * s;
    ST = c == 0 ? s * t : ST + s * t;
    TT = c == 0 ? t * t : TT + t * t;
  }
  // One channel, source 1 3 and template 2 6: v = 10 - 16/2 = 2, the template's spread is 40 -
  // 64/2 = 8, and the score is (20 - 32/2) / sqrt(2 * 8) = 1.
  const double v = static_cast<double>(Q) - SS / N;
  if (v <= 0.00001) return std::numeric_limits<double>::quiet_NaN();
  const double denominator = std::sqrt(v) * std::sqrt(static_cast<double>(Tsq) - TT / N);
  // A flat template scores 0, not NaN, so it can still pass a threshold of 0 or less.
  if (denominator == 0.0) return 0.0;
  return (static_cast<double>(D) - ST / N) / denominator;
}

std::vector<ScaledCandidate> PlainModeScan(const PlainPlanes& source, const PlainPlanes& templ,
                                           double threshold, double scale) {
  std::vector<ScaledCandidate> out;
  for (std::int32_t y = 0; y + templ.height <= source.height; ++y)
    for (std::int32_t x = 0; x + templ.width <= source.width; ++x) {
      const double score = PlainModeScore(source, templ, x, y);
      // NaN fails this comparison, so flat windows drop out at any threshold and never reach the
      // sort.
      if (score >= threshold) out.push_back({x, y, templ.width, templ.height, score, scale});
    }
  return out;
}

PlainPlanes PlainScaled(const PlainPlanes& templ, double scale) {
  PlainPlanes out;
  out.channels = templ.channels;
  // Halves round up and a side never falls below 1: 5 at 0.5 gives 3, 3 at 0.1 gives 1.
  out.width = std::max(1, static_cast<std::int32_t>(std::floor(templ.width * scale + 0.5)));
  out.height = std::max(1, static_cast<std::int32_t>(std::floor(templ.height * scale + 0.5)));
  for (std::int32_t c = 0; c < templ.channels; ++c)
    ResizePlane(templ.planes[c].data(), templ.width, templ.height, out.width, out.height,
                out.planes[c]);
  if (!templ.mask.empty()) {
    std::vector<std::uint8_t> binary(templ.mask.size());
    for (std::size_t i = 0; i < binary.size(); ++i) binary[i] = templ.mask[i] != 0 ? 255 : 0;
    ResizePlane(binary.data(), templ.width, templ.height, out.width, out.height, out.mask);
    for (std::uint8_t& m : out.mask) m = m >= 128 ? 1 : 0;
  }
  return out;
}

std::vector<ScaledCandidate> PlainModeSearch(const PlainPlanes& source, const PlainPlanes& templ,
                                             const std::vector<double>& scales, double threshold,
                                             double maxOverlap) {
  std::vector<ScaledCandidate> all;
  const std::vector<double> list = scales.empty() ? std::vector<double>{1.0} : scales;
  for (const double scale : list) {
    const PlainPlanes t = scales.empty() ? templ : PlainScaled(templ, scale);
    if (t.width > source.width || t.height > source.height) continue;
    // Without a participating pixel n would be 0 and the score would divide by it.
    if (!t.mask.empty() &&
        std::count(t.mask.begin(), t.mask.end(), 0) == static_cast<std::ptrdiff_t>(t.mask.size()))
      continue;
    const auto found = PlainModeScan(source, t, threshold, scale);
    all.insert(all.end(), found.begin(), found.end());
  }
  // Ties fall through to row, column and scale, so the order does not depend on how std::sort
  // treats equal scores.
  std::sort(all.begin(), all.end(), [](const ScaledCandidate& a, const ScaledCandidate& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.y != b.y) return a.y < b.y;
    if (a.x != b.x) return a.x < b.x;
    return a.scale < b.scale;
  });
  std::vector<ScaledCandidate> kept;
  for (const ScaledCandidate& c : all) {
    bool dropped = false;
    for (const ScaledCandidate& k : kept) {
      const std::int64_t ow = std::min(k.x + k.width, c.x + c.width) - std::max(k.x, c.x);
      const std::int64_t oh = std::min(k.y + k.height, c.y + c.height) - std::max(k.y, c.y);
      if (ow <= 0 || oh <= 0) continue;
      // Dividing by the smaller area means a 4 x 4 hit inside a kept 10 x 10 one overlaps by 16/16
      // = 1, not 0.16.
      const double smaller =
          static_cast<double>(std::min(static_cast<std::int64_t>(k.width) * k.height,
                                       static_cast<std::int64_t>(c.width) * c.height));
      if (static_cast<double>(ow * oh) / smaller > maxOverlap) {
        dropped = true;
        break;
      }
    }
    if (!dropped) kept.push_back(c);
  }
  return kept;
}

}  // namespace imgseek
