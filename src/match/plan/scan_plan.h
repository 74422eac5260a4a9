// The cost model of the search: which strategy a scan takes (the direct scan, exact transforms
// of tiles, or of sub-templates for templates beyond one transform's bound) and with which
// tiles, from estimated times. Every choice and estimate is here; the strategies know nothing
// of it, and the choosers at the top of match/ ask it and then run the strategy it names.
#pragma once

#include <cstdint>

#include "match/core/prune_shape.h"
#include "match/core/scan_input.h"
#include "match/fft/fft_scan.h"
#include "match/fft/fft_split_plan.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

enum class ScanStrategy { kDirect, kFftTiles, kFftSplit, kPruned };

// What a scan runs: the strategy, with its tiles (kFftTiles), its split (kFftSplit) or the
// shape of its pruning (kPruned, the direct scan with a bound), and the model's estimate of its
// time.
struct ScanPlan {
  ScanStrategy strategy = ScanStrategy::kDirect;
  FftTiles tiles;
  FftSplit split;
  FftSplit sumsSplit;     // kFftSplit with a mask: the planes' window sums' split
  FftSplit squaresSplit;  // and the summed squares' (ScanModesFftSplit)
  PruneShape prune;
  std::int32_t threads = 1;  // the threads it runs on: no more than its items keep busy
  double estimatedNs = 0;
};

// The grey scan's plan for a team of `threads`: the cheapest of the integer scan, tiles and a
// split, each more involved one taken only where it promises a fifth less than the plainer;
// on the fewest threads whose estimate is within 5% of the team's. With `pruning`, at a
// positive finite threshold the pruned integer scan is weighed too (by the threshold: the
// higher, the fewer rows its bound needs), by its cost when the threshold is reached (where a
// best placement is asked for, a miss adds a second pass by the plan without pruning); at any
// other threshold the plan is the one without it.
ScanPlan PlanGreyScan(const ScanInput& in, std::int32_t threads, bool pruning = true);

// The colour or masked scan's plan for a team of `threads`, likewise (tiles, or a split of
// every channel's and the mask's sub-templates).
ScanPlan PlanModeScan(const ModeScanInput& in, std::int32_t threads);

// The integer scan's estimated time in nanoseconds for `threads` threads with `kernels`: what
// the transform paths must beat. `grey`: the grey scan, which takes the table's byte dot
// products where it has them (twice the pairs' rate); the colour and masked scans take pairs.
double EstimateIntegerScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                             std::int32_t threads, const MatchKernels& kernels, bool grey = true);

// The tile size with the least estimated time for `threads` threads, or none when the
// integer scan with `kernels` is estimated faster or no tile size keeps FftErrorBound within
// kFftMaxError. With `channels` planes (the colour search), the cross term sums one
// correlation a channel: the integer scan's work and the error bound grow by that factor, the
// transforms' by the planes' forward transforms with one inverse for all. With a mask of
// `maskRuns` runs (0: none), the integer scan adds the runs' window sums, the transforms those
// of the mask with each plane and with the squares (whose entries, up to channels x 65,025
// against the mask's 1, keep the same bound).
FftTiles ChooseFftTiles(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels,
                        std::int32_t channels = 1, std::int32_t maskRuns = 0);

// ChooseFftTiles for the mode scan of `in`: its channels and its mask's runs.
FftTiles ChooseModeFftTiles(const ModeScanInput& in, std::int32_t threads);

// The estimated time in nanoseconds that a w x h template adds to templates sharing `tiles`
// (ScanCorrelationFftSizes) whose largest is largestW x largestH: its inverse transforms and
// scoring, the forward transforms being paid already.
double EstimateSharedFftTemplateNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                                   std::int32_t largestW, std::int32_t largestH, FftTiles tiles,
                                   std::int32_t threads);

// The estimated time in nanoseconds of the split scan of a w x h template on a W x H source.
double EstimateSplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                       FftSplit split, std::int32_t threads);

// The estimated time in nanoseconds of the transform scan on `tiles`, with `channels` planes
// and a mask of `maskRuns` runs (0: none), as ChooseFftTiles weighs it.
double EstimateFftTilesNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                          FftTiles tiles, std::int32_t threads, std::int32_t channels = 1,
                          std::int32_t maskRuns = 0);

// EstimateSplitNs for the mode scan (ScanModesFftSplit) of `channels` planes, masked or not,
// with a mask's window sums on `sums` (none: `split`) and its summed squares on `squares`
// (none: `sums`).
double EstimateModeSplitNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                           FftSplit split, std::int32_t threads, std::int32_t channels, bool masked,
                           FftSplit sums = {}, FftSplit squares = {});

// The pruned integer scan's shape for a w x h template at `threshold` (rows 0: none), and its
// estimated time in nanoseconds for `threads` threads with `kernels`.
PruneShape ChoosePruneShape(std::int32_t w, std::int32_t h, double threshold);
double EstimatePrunedScanNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                            PruneShape shape, std::int32_t threads, const MatchKernels& kernels);

// The bound over cells for a w x h template at `threshold`: one level of cells of about `side`
// pixels a side, sides that divide the template where one near `side` does (levels 0: none,
// where the template or the threshold takes no such bound).
PruneShape ChooseCellShape(std::int32_t w, std::int32_t h, double threshold, std::int32_t side);

// The estimated time in nanoseconds of the scan with the bound over cells of `shape` where
// `survivors` of the blocks of placements are left by it (the part a sample of the source
// left), and the estimate at which it may replace `plan` (a fifth less).
double EstimateCellPrunedNs(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                            PruneShape shape, double survivors, std::int32_t threads,
                            const MatchKernels& kernels);
double CellPruningBeats(const ScanPlan& plan);

// The split with the least estimated time for `threads` threads, or none when the integer
// scan with `kernels` is estimated faster, no split fits, or the template fits one transform
// within the bound (ChooseFftTiles decides those; PlanGreyScan weighs a split against them).
FftSplit ChooseFftSplit(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                        std::int32_t threads, const MatchKernels& kernels);

}  // namespace imgseek
