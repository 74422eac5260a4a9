// The shape both integer scans share: bands of placement rows claimed one at a time by the
// team (their cost varies: flat blocks are skipped), each band's finds put back in increasing y
// then x, each thread's finds kept in blocks, and all of them moved into the caller's list at
// the end (each thread's in increasing y, then x; the order between threads varies).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "match/core/best_placement.h"
#include "match/core/candidate_chunks.h"
#include "match/core/match_candidate.h"
#include "match/core/team_slots.h"

namespace imgseek {

// scanBand(band, workspace, bandFinds, best) appends the band's finds to bandFinds, tile by
// tile (`tiled`: more than one tile a band, so the finds need their rows put back in order).
// False when storage ran out.
template <class Workspace, class Make, class ScanOneBand>
bool ScanBandsOnTeam(std::int32_t bands, std::int32_t team, bool tiled, Make makeWorkspace,
                     ScanOneBand scanBand, BestPlacement* best,
                     std::vector<MatchCandidate>& candidates) {
  struct BandStorage {
    Workspace ws;
    std::vector<MatchCandidate> bandFinds;
  };
  std::vector<CandidateChunks> finds;
  TeamSlots<BandStorage> slots;
  try {
    finds.resize(static_cast<std::size_t>(team));
  } catch (...) {
    return false;
  }
  if (!slots.Open(team)) return false;
  slots.Run(
      bands,
      [&] {
        return BandStorage{makeWorkspace(), {}};
      },
      [&](std::int32_t band, std::int32_t slot, BandStorage& s, BestPlacement& slotBest) {
        s.bandFinds.clear();
        scanBand(band, s.ws, s.bandFinds, best != nullptr ? &slotBest : nullptr);
        if (tiled)
          std::stable_sort(
              s.bandFinds.begin(), s.bandFinds.end(),
              [](const MatchCandidate& a, const MatchCandidate& b) { return a.y < b.y; });
        finds[static_cast<std::size_t>(slot)].Append(s.bandFinds.begin(), s.bandFinds.end());
      });
  if (!slots.Close(best)) return false;
  // Room for every find at once, then each thread's blocks copied and freed in turn: the finds
  // are held about once, never in a doubling vector.
  std::size_t total = candidates.size();
  for (const CandidateChunks& f : finds) total += f.size();
  try {
    candidates.reserve(total);
  } catch (...) {
    return false;
  }
  for (CandidateChunks& f : finds) f.MoveInto(candidates);
  return true;
}

}  // namespace imgseek
