#include "match/search_modes.h"

#include <algorithm>
#include <cstring>

#include "base/thread_team.h"
#include "match/core/template_stats.h"
#include "match/fft/fft_scan.h"
#include "match/plan/scan_plan.h"
#include "match/resize/resize_plane.h"
#include "match/scan_correlation.h"
#include "match/scan_modes.h"
#include "match/suppress/suppress_overlaps.h"

namespace imgseek {
namespace {

std::vector<std::uint8_t> Packed(const ImageView& view) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(view.width) * view.height);
  for (std::int32_t y = 0; y < view.height; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(y) * view.width, view.Row(y),
                static_cast<std::size_t>(view.width));
  return out;
}

// The template at one scale: packed planes with zeros where masked out, the 0/1 mask (empty
// when every pixel takes part).
struct ScaledTemplate {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> planes[kMaxChannels];
  std::vector<std::uint8_t> mask;
  std::int64_t taking = 0;  // pixels taking part
};

// False when the resizer ran out of storage.
bool MakeScaled(const ModeTemplateInput& t, const std::vector<std::uint8_t>* packed,
                const std::vector<std::uint8_t>& binaryMask, std::int32_t ow, std::int32_t oh,
                ScaledTemplate& out) {
  const std::int32_t w = t.planes[0].width, h = t.planes[0].height;
  out.width = ow, out.height = oh;
  for (std::int32_t c = 0; c < t.channels; ++c)
    if (!ResizePlane(packed[c].data(), w, h, ow, oh, out.planes[c])) return false;
  const std::size_t pixels = static_cast<std::size_t>(ow) * oh;
  out.taking = static_cast<std::int64_t>(pixels);
  if (binaryMask.empty()) return true;
  if (!ResizePlane(binaryMask.data(), w, h, ow, oh, out.mask)) return false;
  // The resized 0/255 mask taken again at 128.
  out.taking = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const bool in = out.mask[i] >= 128;
    out.mask[i] = in ? 1 : 0;
    out.taking += in;
    if (!in)
      for (std::int32_t c = 0; c < t.channels; ++c) out.planes[c][i] = 0;
  }
  // A mask where every pixel takes part is no mask: the unmasked scan gives the same sums.
  if (out.taking == static_cast<std::int64_t>(pixels)) out.mask.clear();
  return true;
}

ScanInput GreyScanOf(const ImageView& source, const ScaledTemplate& t,
                     const ModeSearchSettings& settings, const MatchKernels& kernels) {
  ScanInput scan;
  scan.source = source;
  scan.templatePixels = t.planes[0].data();
  scan.templateWidth = t.width;
  scan.templateHeight = t.height;
  scan.stats = ComputeTemplateStats(t.planes[0].data(), t.width, t.height);
  scan.threshold = settings.threshold;
  scan.kernels = &kernels;
  scan.threads = settings.threads;
  scan.best = settings.best;
  return scan;
}

bool ScanScale(const ImageView* sourcePlanes, std::int32_t channels, const ScaledTemplate& t,
               const ModeSearchSettings& settings, const MatchKernels& kernels,
               std::vector<MatchCandidate>& candidates) {
  // The grey search's own scan (and its transform paths for large templates).
  if (channels == 1 && t.mask.empty())
    return ScanCorrelation(GreyScanOf(sourcePlanes[0], t, settings, kernels), candidates);
  ModeScanInput scan;
  for (std::int32_t c = 0; c < channels; ++c) {
    scan.planes[c] = sourcePlanes[c];
    scan.templ.planes[c] = t.planes[c].data();
  }
  scan.templ.width = t.width, scan.templ.height = t.height, scan.templ.channels = channels;
  scan.templ.mask = t.mask.empty() ? nullptr : t.mask.data();
  scan.stats = ComputeModeStats(scan.templ);
  scan.threshold = settings.threshold;
  scan.kernels = &kernels;
  scan.threads = settings.threads;
  scan.best = settings.best;
  return ScanModes(scan, candidates);
}

// One scale whose template fits the source: its template and its finds.
struct ScaleScan {
  double factor;
  ScaledTemplate t;
  std::vector<MatchCandidate> candidates;
};

// Grey templates without a mask for which the transforms are the faster path share each tile
// pair's transform (on the tiles chosen for the largest of them), and so do the smaller ones
// whose inverse transforms and scoring alone are estimated faster than their direct scan: their
// indices in `scans`, or none when fewer than two are such.
std::vector<std::size_t> SharedScans(const ImageView& source, std::int32_t channels,
                                     const std::vector<ScaleScan>& scans,
                                     const ModeSearchSettings& settings,
                                     const MatchKernels& kernels, FftTiles& tiles) {
  if (channels != 1 || scans.size() < 2) return {};
  const std::int32_t W = source.width, H = source.height;
  const std::int32_t team = TeamSize(settings.threads);
  std::vector<bool> taken(scans.size(), false);
  std::int32_t maxW = 0, maxH = 0;
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const ScaledTemplate& t = scans[k].t;
    if (!t.mask.empty() || ChooseFftTiles(W, H, t.width, t.height, team, kernels).nx == 0) continue;
    maxW = std::max(maxW, t.width), maxH = std::max(maxH, t.height);
    taken[k] = true;
  }
  if (maxW == 0) return {};
  // Tiles that hold the widest and the tallest keep every smaller template within the error
  // bound; when there are none (beyond one transform's bound), each goes its own way.
  tiles = ChooseFftTiles(W, H, maxW, maxH, team, kernels);
  if (tiles.nx == 0) return {};
  std::vector<std::size_t> shared;
  for (std::size_t k = 0; k < scans.size(); ++k) {
    const ScaledTemplate& t = scans[k].t;
    // As in the tile choice, the transforms must promise a fifth less to be taken.
    if (!taken[k] && t.mask.empty() && t.width <= maxW && t.height <= maxH)
      taken[k] = EstimateSharedFftTemplateNs(W, H, t.width, t.height, maxW, maxH, tiles, team) <
                 0.8 * EstimateIntegerScanNs(W, H, t.width, t.height, team, kernels);
    if (taken[k]) shared.push_back(k);
  }
  if (shared.size() < 2) return {};
  return shared;
}

// Every scale's finds. False when storage ran out.
bool ScanScales(const ImageView* sourcePlanes, std::int32_t channels, std::vector<ScaleScan>& scans,
                const ModeSearchSettings& settings, const MatchKernels& kernels) {
  FftTiles tiles;
  const std::vector<std::size_t> shared =
      SharedScans(sourcePlanes[0], channels, scans, settings, kernels, tiles);
  std::vector<bool> done(scans.size(), false);
  if (!shared.empty()) {
    std::vector<ScanInput> inputs;
    std::vector<std::vector<MatchCandidate>> found(shared.size());
    for (std::size_t k : shared)
      inputs.push_back(GreyScanOf(sourcePlanes[0], scans[k].t, settings, kernels));
    if (!ScanCorrelationFftSizes(inputs.data(), static_cast<std::int32_t>(inputs.size()), tiles,
                                 found.data()))
      return false;
    for (std::size_t i = 0; i < shared.size(); ++i) {
      scans[shared[i]].candidates.swap(found[i]);
      done[shared[i]] = true;
    }
  }
  for (std::size_t k = 0; k < scans.size(); ++k)
    if (!done[k] &&
        !ScanScale(sourcePlanes, channels, scans[k].t, settings, kernels, scans[k].candidates))
      return false;
  return true;
}

}  // namespace

ModeSearchOutcome SearchModes(const ImageView* sourcePlanes, const ModeTemplateInput& templ,
                              const ModeSearchSettings& settings, const MatchKernels& kernels,
                              std::vector<ScaledCandidate>& survivors) {
  const std::int32_t W = sourcePlanes[0].width, H = sourcePlanes[0].height;
  const std::int32_t w = templ.planes[0].width, h = templ.planes[0].height;
  survivors.clear();
  // A template without pixels (a file may decode to none) scores nothing at any scale, and has
  // nothing to resize.
  if (w <= 0 || h <= 0) return ModeSearchOutcome::Searched;
  // Smaller scales first: equal scores at one place go to the smaller, and so does the best
  // placement, which keeps the first of equals.
  std::vector<double> scales;
  if (settings.scales == nullptr) scales.push_back(1.0);
  else scales.assign(settings.scales, settings.scales + settings.scaleCount);
  std::stable_sort(scales.begin(), scales.end());
  // An equal factor again finds the same hits again: each is searched once (1,000 copies of 1
  // cost 1,000 searches, and a max_overlap of 1 or more kept every copy of every hit).
  scales.erase(std::unique(scales.begin(), scales.end()), scales.end());

  std::vector<std::uint8_t> packed[kMaxChannels];
  for (std::int32_t c = 0; c < templ.channels; ++c) packed[c] = Packed(templ.planes[c]);
  std::vector<std::uint8_t> binaryMask;
  if (templ.mask.pixels != nullptr) {
    binaryMask = Packed(templ.mask);
    for (std::uint8_t& m : binaryMask) m = m != 0 ? 255 : 0;
  }

  bool anyFits = false;
  const bool oneScale = scales.size() == 1;
  std::vector<ScaleScan> scans;
  for (const double factor : scales) {
    const std::int32_t ow = settings.scales == nullptr ? w : ScaledSide(w, factor);
    const std::int32_t oh = settings.scales == nullptr ? h : ScaledSide(h, factor);
    if (ow > W || oh > H) continue;
    anyFits = true;
    ScaledTemplate t;
    if (!MakeScaled(templ, packed, binaryMask, ow, oh, t)) return ModeSearchOutcome::OutOfMemory;
    // A mask shrunk until no pixel takes part can score nothing at this scale.
    if (t.taking == 0) continue;
    scans.push_back({factor, std::move(t), {}});
  }
  if (!anyFits) return ModeSearchOutcome::NoScaleFits;
  if (!ScanScales(sourcePlanes, templ.channels, scans, settings, kernels))
    return ModeSearchOutcome::OutOfMemory;
  for (ScaleScan& s : scans) {
    std::vector<MatchCandidate>& candidates = s.candidates;
    if (oneScale) {
      // One size: the grey search's suppression, exactly, its sort on the call's team.
      SuppressOverlaps(candidates, s.t.width, s.t.height, settings.maxOverlap,
                       TeamSize(settings.threads))
          .swap(candidates);
    }
    survivors.reserve(survivors.size() + candidates.size());
    for (const MatchCandidate& m : candidates)
      survivors.push_back({m.x, m.y, s.t.width, s.t.height, m.score, s.factor});
    std::vector<MatchCandidate>().swap(candidates);
  }
  if (!oneScale) {
    SortScaled(survivors);
    SuppressScaledInPlace(survivors, settings.maxOverlap);
  }
  return ModeSearchOutcome::Searched;
}

}  // namespace imgseek
