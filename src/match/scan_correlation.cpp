#include "match/scan_correlation.h"

#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_scan.h"
#include "match/scan/direct_scan.h"

namespace imgseek {

bool ScanCorrelation(const ScanInput& in, std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN: nothing to find (nor a best placement asked for).
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  // Large templates: exact transforms of tiles, where they are estimated faster.
  const FftTiles fftTiles = ChooseFftTiles(in.source.width, in.source.height, in.templateWidth,
                                           in.templateHeight, team, *in.kernels);
  if (fftTiles.nx > 0) return ScanCorrelationFft(in, fftTiles, candidates);
  // Templates beyond one transform's error bound: exact transforms of sub-templates.
  const FftSplit split = ChooseFftSplit(in.source.width, in.source.height, in.templateWidth,
                                        in.templateHeight, team, *in.kernels);
  if (split.nx > 0) return ScanCorrelationFftSplit(in, split, candidates);
  return ScanDirect(in, candidates);
}

}  // namespace imgseek
