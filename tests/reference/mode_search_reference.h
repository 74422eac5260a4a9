// The search with modes written from its definition, one pixel at a time: per-channel sums over
// the pixels that take part, the score in the documented order, every placement of every
// scale, the greedy walk against every kept hit with the smaller area as the measure. Test-only.
#pragma once

#include <cstdint>
#include <vector>

#include "match/suppress/suppress_scales.h"

namespace imgseek {

// `channels` packed planes of width x height.
struct PlainPlanes {
  std::int32_t width = 0, height = 0, channels = 1;
  std::vector<std::uint8_t> planes[3];
  std::vector<std::uint8_t> mask;  // non-zero takes part; empty: every pixel
};

// The score of the template at (x, y) of the source; NaN for a window without variance.
double PlainModeScore(const PlainPlanes& source, const PlainPlanes& templ, std::int32_t x,
                      std::int32_t y);

// Every placement scoring at least `threshold`, in increasing y then x.
std::vector<ScaledCandidate> PlainModeScan(const PlainPlanes& source, const PlainPlanes& templ,
                                           double threshold, double scale);

// The template (and mask, as 0/255 taken again at 128) at a scale, through the library's resize.
PlainPlanes PlainScaled(const PlainPlanes& templ, double scale);

// The whole search: each scale (skipping those that do not fit or whose mask is empty), then the
// sort and the pairwise walk. `scales` empty: the template's own size.
std::vector<ScaledCandidate> PlainModeSearch(const PlainPlanes& source, const PlainPlanes& templ,
                                             const std::vector<double>& scales, double threshold,
                                             double maxOverlap);

}  // namespace imgseek
