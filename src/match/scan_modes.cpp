#include "match/scan_modes.h"

#include <cmath>

#include "base/thread_team.h"
#include "match/fft/fft_mode_scan.h"
#include "match/scan/mode_tile_scan.h"

namespace imgseek {

bool ScanModes(const ModeScanInput& in, std::vector<MatchCandidate>& candidates) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  // Large templates: exact transforms of tiles, where they are estimated faster.
  const FftTiles fftTiles = ChooseModeFftTiles(in, team);
  if (fftTiles.nx > 0) return ScanModesFft(in, fftTiles, candidates);
  return ScanModesDirect(in, candidates);
}

}  // namespace imgseek
