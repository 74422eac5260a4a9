/*
 * Turns a tile size and step into a complete schedule: each axis is cut into sub-templates and
 * output blocks, blocks are gathered into groups, and each group's work is cut into phases that
 * list the source tile pairs they need. FftSplitFits should accept a split before a plan is made
 * from it, since the plan functions check nothing. MakeFftSplitPhases and AppendFftSplitFinds both
 * number groups row by row, so finds indexed by group come back in placement order.
 */
#include "match/fft/fft_split_plan.h"

#include <algorithm>
#include <cmath>

#include "match/fft/fft_correlation.h"
#include "match/fft/fft_split_correlation.h"

namespace imgseek {
namespace {

std::int32_t Ceil(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>((a + b - 1) / b);
}

}  // namespace

// The last sub-template may be wider than a step, as long as it and a block of `step` placements
// still fit the tile. Extent 5400 on tile 1024 with step 512: maxLast is 513, the remaining 4887
// takes 10 steps, so there are 11 sub-templates and the last is 280 wide.
std::int32_t FftSplitCount(std::int32_t extent, std::int32_t tile, std::int32_t step) {
  const std::int32_t maxLast = tile - step + 1;
  if (extent <= maxLast) return 1;
  return 1 + Ceil(extent - maxLast, step);
}

bool FftSplitFits(std::int32_t w, std::int32_t h, FftSplit s, double entryProduct) {
  if (s.nx < 2 || s.ny < 2 || s.stepX < 1 || s.stepY < 1 || s.stepX > s.nx || s.stepY > s.ny)
    return false;
  // Every sub-template but the last of a row is stepX wide and must fit beside a block.
  if (FftSplitCount(w, s.nx, s.stepX) > 1 && 2 * s.stepX - 1 > s.nx) return false;
  // This also keeps the last extent at least 1, because it always exceeds tile - 2 * step + 1.
  if (FftSplitCount(h, s.ny, s.stepY) > 1 && 2 * s.stepY - 1 > s.ny) return false;
  // Only Largest() is read from these axes, and it does not depend on the source, so the
  // template's own extent stands in for it.
  const FftSplitAxis x = MakeFftSplitAxis(w, w, s.nx, s.stepX),
                     y = MakeFftSplitAxis(h, h, s.ny, s.stepY);
  const std::int64_t largest = static_cast<std::int64_t>(x.Largest()) * y.Largest();
  return FftErrorBound(s.nx, s.ny, largest, std::sqrt(entryProduct)) <= kFftMaxError;
}

FftSplitAxis MakeFftSplitAxis(std::int32_t extent, std::int32_t sourceExtent, std::int32_t tile,
                              std::int32_t step) {
  FftSplitAxis a;
  a.tile = tile, a.step = step;
  a.subs = FftSplitCount(extent, tile, step);
  // Needs `subs` from the line above, as `blocks` needs `placements`. The group and chunk fields
  // stay 0 until MakeFftSplitPlan sets them.
  a.last = extent - (a.subs - 1) * step;
  a.placements = sourceExtent - extent + 1;
  a.blocks = Ceil(a.placements, step);
  return a;
}

FftSplitPlan MakeFftSplitPlan(std::int32_t W, std::int32_t H, std::int32_t w, std::int32_t h,
                              FftSplit s) {
  FftSplitPlan p;
  p.split = s;
  p.x = MakeFftSplitAxis(w, W, s.nx, s.stepX);
  p.y = MakeFftSplitAxis(h, H, s.ny, s.stepY);
  p.n = static_cast<std::int64_t>(w) * h;
  // Groups span whole rows of blocks where the accumulators allow.
  const std::int64_t budget = s.groupPlacements > 0 ? s.groupPlacements : kFftSplitGroupPlacements;
  const std::int64_t blockPlacements = static_cast<std::int64_t>(s.stepX) * s.stepY;
  p.x.groupBlocks = static_cast<std::int32_t>(
      std::min<std::int64_t>(p.x.blocks, std::max<std::int64_t>(1, budget / blockPlacements)));
  // What the budget leaves after the x axis is settled. If a row of blocks needs several groups,
  // this comes out as 1, so such groups are one block high. A group has at least one block, even
  // one larger than the budget.
  p.y.groupBlocks = static_cast<std::int32_t>(std::min<std::int64_t>(
      p.y.blocks, std::max<std::int64_t>(1, budget / (blockPlacements * p.x.groupBlocks))));
  p.x.groups = Ceil(p.x.blocks, p.x.groupBlocks);
  p.y.groups = Ceil(p.y.blocks, p.y.groupBlocks);
  // A phase holds whole rows of sub-templates where kFftSplitPhaseSubs allows, else part of one.
  p.x.chunkSubs = std::min(p.x.subs, kFftSplitPhaseSubs);
  // With 5 sub-templates across, a phase takes 16 / 5 = 3 rows, 15 in all.
  p.y.chunkSubs = std::min(p.y.subs, std::max(1, kFftSplitPhaseSubs / p.x.chunkSubs));
  return p;
}

FftSplitGroup FftSplitGroupAt(const FftSplitPlan& p, std::int32_t g) {
  const std::int32_t gx = g % p.x.groups, gy = g / p.x.groups;
  const std::int32_t k0 = gx * p.x.groupBlocks, K0 = gy * p.y.groupBlocks;
  return {{k0, std::min(p.x.blocks, k0 + p.x.groupBlocks)},
          {K0, std::min(p.y.blocks, K0 + p.y.groupBlocks)}};
}

std::vector<FftSplitPhase> MakeFftSplitPhases(const FftSplitPlan& p) {
  std::vector<FftSplitPhase> phases;
  for (std::int32_t g = 0; g < p.x.groups * p.y.groups; ++g) {
    const FftSplitGroup grp = FftSplitGroupAt(p, g);
    for (std::int32_t j0 = 0; j0 < p.y.subs; j0 += p.y.chunkSubs) {
      for (std::int32_t i0 = 0; i0 < p.x.subs; i0 += p.x.chunkSubs) {
        FftSplitPhase ph{g,
                         {i0, std::min(p.x.subs, i0 + p.x.chunkSubs)},
                         {j0, std::min(p.y.subs, j0 + p.y.chunkSubs)},
                         {}};
        // Block k meets sub-template i in tile k + i, so the tiles run from the sum of the firsts
        // to the sum of the lasts, inclusive.
        const std::int32_t pFirst = grp.kx.begin + ph.i.begin,
                           pLast = grp.kx.end - 1 + ph.i.end - 1;
        const std::int32_t qFirst = grp.ky.begin + ph.j.begin,
                           qLast = grp.ky.end - 1 + ph.j.end - 1;
        for (std::int32_t Q = qFirst; Q <= qLast; ++Q) {
          for (std::int32_t P = pFirst; P <= pLast; P += 2) {
            FftSplitPairItem item{P, Q, P + 1 <= pLast, 0};
            // A sub-template that meets both tiles of the pair counts once. Along x, with blocks
            // [0, 4) and sub-templates [0, 3), the pairs at P = 0, 2, 4 get 2, 3 and 2 uses per
            // matching j, so P = 2 is sorted first.
            for (std::int32_t j = ph.j.begin; j < ph.j.end; ++j) {
              if (!FftSplitWithin(Q - j, grp.ky)) continue;
              for (std::int32_t i = ph.i.begin; i < ph.i.end; ++i)
                if (FftSplitWithin(P - i, grp.kx) ||
                    (item.hasB && FftSplitWithin(P + 1 - i, grp.kx)))
                  ++item.uses;
            }
            if (item.uses > 0) ph.items.push_back(item);
          }
        }
        std::stable_sort(
            ph.items.begin(), ph.items.end(),
            [](const FftSplitPairItem& a, const FftSplitPairItem& b) { return a.uses > b.uses; });
        phases.push_back(std::move(ph));
      }
    }
  }
  return phases;
}

bool AppendFftSplitFinds(const FftSplitPlan& p,
                         const std::vector<std::vector<MatchCandidate>>& found,
                         std::int32_t scoreItems, bool sortRows,
                         std::vector<MatchCandidate>& candidates) {
  try {
    for (std::int32_t gy = 0; gy < p.y.groups; ++gy) {
      // Sorting starts here, so earlier rows of groups stay put. Groups are appended left to
      // right, and the stable sort keeps that order among equal y.
      const std::size_t start = candidates.size();
      for (std::int32_t gx = 0; gx < p.x.groups; ++gx) {
        const std::size_t g = static_cast<std::size_t>(gy) * p.x.groups + gx;
        for (std::int32_t item = 0; item < scoreItems; ++item) {
          const auto& f = found[g * scoreItems + item];
          candidates.insert(candidates.end(), f.begin(), f.end());
        }
      }
      if (sortRows)
        std::stable_sort(
            candidates.begin() + static_cast<std::ptrdiff_t>(start), candidates.end(),
            [](const MatchCandidate& a, const MatchCandidate& b) { return a.y < b.y; });
    }
  } catch (...) {
    // `candidates` may keep the finds appended before the failure.
    return false;
  }
  return true;
}

}  // namespace imgseek
