// The geometry of a split of a template too large for one exact transform: the tile and step
// sizes (FftSplit), and what follows from them for one search (FftSplitPlan): sub-templates per
// axis, output blocks, groups of blocks whose accumulators are held at once, and the
// sub-templates of one phase. The split scan runs it; the cost model prices it.
//
// Sub-template (i, j) starts at (i stepX, j stepY) of the template; all are stepX x stepY but
// the last of each row and column, which takes the rest (up to nx - stepX + 1 columns and
// ny - stepY + 1 rows). Placements go in output blocks of stepX x stepY, so that block (k, K)
// meets sub-template (i, j) in source tile (k + i, K + j), tiles at multiples of the steps: a
// tile's spectrum, computed once, serves every sub-template that meets it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek {

struct FftSplit {
  std::int32_t nx = 0, ny = 0;        // tile size, powers of two; 0 when not used
  std::int32_t stepX = 0, stepY = 0;  // sub-template and output block steps
  // Placements whose accumulators are held at once (a group of output blocks); 0: 2^23, 64 MB.
  // Tests set it small to make many groups of small images.
  std::int64_t groupPlacements = 0;
};

// Storage, for the largest case (a 16384 x 8192 source, 1024 x 512 tiles, 15 threads):
// - accumulators of one group of output blocks: at most 2^23 placements, 64 MB of int64;
// - the spectra of one phase's sub-templates: kFftSplitPhaseSubs x 8.5 MB = 136 MB;
// - per thread, FftSplitWorkspace's 17.6 MB and one source row of column sums (0.4 MB):
//   270 MB for 15 threads.
// Per-placement accumulators for the whole search would take 8 bytes a placement (1 GB at
// 2^27 placements) instead.
constexpr std::int64_t kFftSplitGroupPlacements = std::int64_t{1} << 23;
constexpr std::int32_t kFftSplitPhaseSubs = 16;
// Placement rows scored per work item: each item starts its column sums over h rows, so
// items are large next to h.
constexpr std::int32_t kFftSplitScoreRows = 128;

// Sub-templates along an axis of `extent` pixels on tiles of `tile` with steps of `step`.
std::int32_t FftSplitCount(std::int32_t extent, std::int32_t tile, std::int32_t step);

// Whether `split` is usable for a w x h template: steps that fit the tiles and the largest
// sub-template within the error bound for entries whose products reach `entryProduct`: 128 x 128
// for centred pixels against a centred template, 192 for a 0/1 mask against centred pixels and
// the parts of the summed squares (the bound scales with the product of the two sides' largest
// entries).
bool FftSplitFits(std::int32_t w, std::int32_t h, FftSplit split,
                  double entryProduct = 128.0 * 128.0);

// One axis of the plan.
struct FftSplitAxis {
  std::int32_t tile = 0, step = 0;
  std::int32_t subs = 0, last = 0;  // sub-templates; extent of the last one
  std::int32_t placements = 0, blocks = 0;
  std::int32_t groupBlocks = 0, groups = 0;
  std::int32_t chunkSubs = 0;  // sub-templates of one phase along this axis

  std::int32_t Largest() const { return subs > 1 ? std::max(step, last) : last; }
  std::int32_t SubExtent(std::int32_t i) const { return i + 1 < subs ? step : last; }
  std::int32_t BlockExtent(std::int32_t k) const { return std::min(step, placements - k * step); }
};

FftSplitAxis MakeFftSplitAxis(std::int32_t extent, std::int32_t sourceExtent, std::int32_t tile,
                              std::int32_t step);

struct FftSplitPlan {
  FftSplit split;
  FftSplitAxis x, y;
  std::int64_t templateSum = 0, n = 0;
};

// The plan of a w x h template on a W x H source (templateSum left 0).
FftSplitPlan MakeFftSplitPlan(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                              FftSplit s);

struct FftSplitRange {
  std::int32_t begin, end;
};

inline bool FftSplitWithin(std::int32_t v, FftSplitRange r) { return v >= r.begin && v < r.end; }

// Output blocks [kx.begin, kx.end) x [ky.begin, ky.end).
struct FftSplitGroup {
  FftSplitRange kx, ky;
};

FftSplitGroup FftSplitGroupAt(const FftSplitPlan& p, std::int32_t g);

// A source tile pair (P, Q) and (P + 1, Q), and how many sub-templates of the phase meet it.
struct FftSplitPairItem {
  std::int32_t P, Q;
  bool hasB;
  std::int32_t uses;
};

// Sub-templates [i.begin, i.end) x [j.begin, j.end) against one group.
struct FftSplitPhase {
  std::int32_t group;
  FftSplitRange i, j;
  std::vector<FftSplitPairItem> items;  // the most uses first, so that no long item starts last
};

// Every group's phases, group by group. Throws std::bad_alloc when storage runs out.
std::vector<FftSplitPhase> MakeFftSplitPhases(const FftSplitPlan& p);

// A split scan's finds, held per group and score item (`found`, `scoreItems` lists a group), into
// `candidates` in increasing y, then x: rows of groups in order, each row's lists concatenated and,
// where `sortRows` (a row of several groups, or lists that each hold runs of columns), sorted
// stably by y. False when storage ran out.
bool AppendFftSplitFinds(const FftSplitPlan& p,
                         const std::vector<std::vector<MatchCandidate>>& found,
                         std::int32_t scoreItems, bool sortRows,
                         std::vector<MatchCandidate>& candidates);

}  // namespace imgseek
