/*
 * Finds the placements of several equally sized templates that reach their own thresholds, sharing
 * the work that depends on the source alone. ScanDirectMany derives one geometry from the first
 * input, packs each template's taps and hands bands of placement rows to the team. For each tile
 * of a band, ScanTileMany packs source rows and slides window sums down two rows at a time, then
 * correlates, filters and scores template after template. Finds pass from the thread's band lists
 * to its per-template chunks, and are joined into the caller's vectors once the team is done.
 */
#include "match/scan/batch_direct_scan.h"

#include <algorithm>
#include <cstring>

#include "base/thread_team.h"
#include "match/core/candidate_chunks.h"
#include "match/core/score_window.h"
#include "match/core/team_slots.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/lane_window_sums.h"
#include "match/kernels/match_kernels.h"
#include "match/kernels/score_filter.h"
#include "match/scan/direct_geometry.h"

namespace imgseek {
namespace {

// What every template of the batch shares: the geometry and the packing of the source rows
// (within the lanes, as BatchDirectScanFits asks).
using SharedPlan = DirectGeometry;

// One thread's storage: the shared rows and sums, and each template's dots and finds.
struct Workspace {
  std::vector<std::int32_t> pairs;
  LaneWindowSums lane;
  std::vector<std::int32_t> laneSums, laneSquares;  // two placement rows
  // One flag per block of kBlockOutputs placements: active holds two rows, eitherActive their
  // union, kept one row for the template in hand.
  std::vector<std::uint8_t> active, eitherActive, kept;
  std::vector<std::int32_t> dots;
  std::vector<double> scores;
  std::vector<std::vector<MatchCandidate>> bandFinds;  // per template
  std::ptrdiff_t rowStride;

  Workspace(const SharedPlan& plan, std::size_t templates) {
    const std::int32_t tile = std::min(kTileOutputs, plan.columns);
    const std::int32_t blocks = (tile + kBlockOutputs - 1) / kBlockOutputs;
    // Rounded up to whole blocks, so a last block that is only partly used still has its full room
    // in both rows.
    rowStride = static_cast<std::ptrdiff_t>(blocks) * kBlockOutputs;
    // A band of 8 placement rows under a template 24 high reads 8 + 24 - 1 = 31 source rows.
    pairs.resize(static_cast<std::size_t>(plan.bandRows + plan.h - 1) * plan.pairStride);
    lane.Resize(static_cast<std::size_t>(tile) + plan.w - 1);
    const std::size_t placements = static_cast<std::size_t>(2 * rowStride);
    laneSums.resize(placements);
    laneSquares.resize(placements);
    dots.resize(placements);
    scores.resize(placements);
    active.resize(static_cast<std::size_t>(2 * blocks));
    kept.resize(static_cast<std::size_t>(blocks));
    eitherActive.resize(static_cast<std::size_t>(blocks));
    bandFinds.resize(templates);
  }
};

// A template's input and its packed taps. The input is pointed to, not copied, so the caller's
// vector must stay in place for the whole scan.
struct Template {
  const ScanInput* in;
  std::vector<std::int32_t> taps;
};

// The placements of rows y0 .. y0 + bandRows - 1 in columns x0 .. for every template; each
// template's finds appended to its own list in increasing y then x.
void ScanTileMany(const SharedPlan& plan, const std::vector<Template>& templates, std::int32_t y0,
                  std::int32_t bandRows, std::int32_t x0, Workspace& ws) {
  // Source, kernels and stride are taken from the first input for all templates; only taps, stats
  // and threshold are read per template.
  const ScanInput& first = *templates.front().in;
  const MatchKernels& kernels = *first.kernels;
  const std::int32_t W = plan.W, w = plan.w, h = plan.h;
  const std::ptrdiff_t stride = first.source.stride;
  // The last tile may be narrower: with 1000 columns, the tile at x0 = 512 has 488.
  const std::int32_t tileColumns = std::min(kTileOutputs, plan.columns - x0);
  const std::int32_t blocks = (tileColumns + kBlockOutputs - 1) / kBlockOutputs;
  const std::int32_t span = tileColumns + w - 1;
  const std::uint8_t* top = first.source.Row(y0) + x0;

  ws.lane.Start(top, stride, span, h);
  PackTileRows(kernels, plan, top, stride, span, bandRows + h - 1, W - x0, ws.pairs.data());

  const std::int64_t n = static_cast<std::int64_t>(w) * h;
  // Rows go in pairs because the correlation kernels take up to two at once; an odd count leaves a
  // single row at the end.
  for (std::int32_t yi = 0; yi < bandRows; yi += 2) {
    const std::int32_t rows = std::min(2, bandRows - yi);
    for (std::int32_t i = 0; i < rows; ++i) {
      // Flags are spaced by this tile's block count, while sums and dots are spaced by rowStride,
      // which comes from the widest tile. The two differ in a narrow last tile.
      std::uint8_t* active = ws.active.data() + i * blocks;
      std::memset(active, 0, static_cast<std::size_t>(blocks));
      // Start leaves the sums at the tile's first row, and each later row slides them down by one.
      // No row may be skipped, so this runs before the test that passes over flat pairs.
      if (yi + i > 0) ws.lane.Slide(kernels, top, stride, span, h, yi + i);
      ws.lane.Row(kernels, w, tileColumns, static_cast<std::int32_t>(n),
                  ws.laneSums.data() + i * ws.rowStride, ws.laneSquares.data() + i * ws.rowStride,
                  active);
    }
    bool any = false;
    for (std::int32_t b = 0; b < blocks; ++b) {
      // With a single row left, the second half of active still holds an earlier pair's flags and
      // must not be read.
      ws.eitherActive[b] = ws.active[b] | (rows == 2 ? ws.active[blocks + b] : 0);
      any = any || ws.eitherActive[b];
    }
    if (!any) continue;
    for (std::size_t t = 0; t < templates.size(); ++t) {
      const ScanInput& in = *templates[t].in;
      const std::int32_t* taps = templates[t].taps.data();
      // Byte taps hold the pixel less 128, so this kernel also takes the window sums to put 128 S
      // back: pixel 100 is stored as -28, and -28p + 128p = 100p.
      if (plan.bytes)
        kernels.correlateBytes(ws.pairs.data() + yi * plan.pairStride, plan.pairStride, taps,
                               plan.tapsPerRow, h, ws.eitherActive.data(), blocks, rows,
                               ws.laneSums.data(), ws.dots.data(), ws.rowStride);
      else
        kernels.correlate(ws.pairs.data() + yi * plan.pairStride, plan.pairStride, taps,
                          plan.tapsPerRow, h, ws.eitherActive.data(), blocks, rows, ws.dots.data(),
                          ws.rowStride);
      // Built per template, as stats and threshold differ between them even though the window sums
      // are shared.
      const ScoreFilter filter(in.stats, in.threshold);
      std::vector<MatchCandidate>& local = ws.bandFinds[t];
      for (std::int32_t i = 0; i < rows; ++i) {
        const std::ptrdiff_t o = i * ws.rowStride;
        // The row's flags are the window's; the filter narrows a copy of them for this template.
        std::uint8_t* kept = ws.kept.data();
        std::memcpy(kept, ws.active.data() + i * blocks, static_cast<std::size_t>(blocks));
        if (filter.on)
          kernels.mayReach(filter, ws.laneSums.data() + o, ws.laneSquares.data() + o,
                           ws.dots.data() + o, tileColumns, kept);
        const std::int32_t y = y0 + yi + i;
        for (std::int32_t b = 0; b < blocks; ++b) {
          if (!kept[b]) continue;
          const std::int32_t start = b * kBlockOutputs;
          const std::int32_t count = std::min(kBlockOutputs, tileColumns - start);
          double* scores = ws.scores.data() + o;
          ScoreLaneBlock(kernels.score, ws.laneSums.data() + o + start,
                         ws.laneSquares.data() + o + start, ws.dots.data() + o + start, count,
                         in.stats, scores + start);
          // A kept block is scored whole, so it can still hold placements below the threshold.
          for (std::int32_t x = start; x < start + count; ++x)
            if (scores[x] >= in.threshold) local.push_back({x0 + x, y, scores[x]});
        }
      }
    }
  }
}

}  // namespace

// The product is formed in 64 bits: 65536 x 65536 would wrap to 0 in 32 and wrongly pass.
// ScanTileMany has no path for larger templates.
bool BatchDirectScanFits(std::int32_t w, std::int32_t h) {
  return static_cast<std::int64_t>(w) * h <= kMaxLanePixels;
}

// Inputs must not be empty, since the first one sets the plan. After false, candidates may be
// untouched, empty or partly filled.
bool ScanDirectMany(const std::vector<ScanInput>& inputs,
                    std::vector<std::vector<MatchCandidate>>& candidates) {
  const std::size_t count = inputs.size();
  const int team = TeamSize(inputs.front().threads);
  SharedPlan plan;
  std::vector<Template> templates;
  std::vector<std::vector<CandidateChunks>> finds;  // per thread, per template
  TeamSlots<Workspace> slots;
  try {
    plan = MakeDirectGeometry(inputs.front(), team);
    for (const ScanInput& in : inputs)
      templates.push_back({&in, PackTemplateTaps(in.templatePixels, plan)});
    finds.assign(static_cast<std::size_t>(team), std::vector<CandidateChunks>(count));
    candidates.assign(count, {});
  } catch (...) {
    return false;
  }
  if (!slots.Open(team)) return false;
  // Rounded up so the remainder gets a band: 100 rows in bands of 8 make 13, the last with 4 rows.
  const std::int32_t bands = (plan.rows + plan.bandRows - 1) / plan.bandRows;
  const bool tiled = plan.columns > kTileOutputs;
  slots.Run(
      bands, [&] { return Workspace(plan, count); },
      [&](std::int32_t band, std::int32_t slot, Workspace& ws, BestPlacement&) {
        // The workspace serves band after band; finds left from the previous one would be appended
        // twice.
        for (std::vector<MatchCandidate>& f : ws.bandFinds) f.clear();
        const std::int32_t y0 = band * plan.bandRows,
                           bandRows = std::min(plan.bandRows, plan.rows - y0);
        for (std::int32_t x0 = 0; x0 < plan.columns; x0 += kTileOutputs)
          ScanTileMany(plan, templates, y0, bandRows, x0, ws);
        for (std::size_t t = 0; t < count; ++t) {
          std::vector<MatchCandidate>& f = ws.bandFinds[t];
          // Tiles run left to right, so y starts over at each tile. Sorting by y alone is enough,
          // because a stable sort keeps the tiles' increasing x within a row: (10,3), (10,5),
          // (520,3) becomes (10,3), (520,3), (10,5).
          if (tiled)
            std::stable_sort(
                f.begin(), f.end(),
                [](const MatchCandidate& a, const MatchCandidate& b) { return a.y < b.y; });
          // Each slot appends only to its own lists, so threads need no lock here.
          finds[static_cast<std::size_t>(slot)][t].Append(f.begin(), f.end());
        }
      });
  if (!slots.Close(nullptr)) return false;
  try {
    for (std::size_t t = 0; t < count; ++t) {
      std::size_t total = 0;
      for (const std::vector<CandidateChunks>& f : finds) total += f[t].size();
      candidates[t].reserve(total);
      // Lists are joined slot by slot, so order holds within a band but not from one band to the
      // next.
      for (std::vector<CandidateChunks>& f : finds) f[t].MoveInto(candidates[t]);
    }
  } catch (...) {
    return false;
  }
  return true;
}

}  // namespace imgseek
