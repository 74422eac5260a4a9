/*
 * Scores template placements over a source image and collects those that reach the threshold.
 * MakeModePlan fixes the sizes and packs the template once, a ModeWorkspace sized from that plan
 * holds the buffers, and ScanModesDirect cuts the placements into bands of rows for the team and
 * each band into tiles of columns. Within a tile, TileScan turns window sums into spreads row by
 * row, takes cross terms from the pair kernel, the per-window kernel or the caller, and scores
 * them. The workspace carries column sums from one row to the next, so a tile's rows must be
 * prepared in increasing order.
 */
#include "match/scan/mode_tile_scan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/thread_team.h"
#include "match/core/band_scan.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {

// The template must fit inside the source, or rows and columns fall to zero or below and the sizes
// derived from them mean nothing. With kernelCross false no taps are packed, and a tile that is
// given no cross values goes through the per-window kernel.
ModePlan MakeModePlan(const ModeScanInput& in, bool kernelCross) {
  ModePlan p;
  p.W = in.planes[0].width, p.H = in.planes[0].height;
  p.w = in.templ.width, p.h = in.templ.height, p.C = in.templ.channels;
  p.rows = p.H - p.h + 1, p.columns = p.W - p.w + 1;
  // Multiplied in 64 bits, so a huge template cannot wrap round and slip under the limit.
  p.lanes = kernelCross && static_cast<std::int64_t>(p.w) * p.h <= kMaxLanePixels;
  p.masked = in.templ.mask != nullptr;
  p.tapsPerRow = (p.w + 1) / 2;
  p.tile = std::min(kModeTileOutputs, p.columns);
  p.blocksMax = (p.tile + kBlockOutputs - 1) / kBlockOutputs;
  p.spanMax = p.tile + p.w - 1;
  // Counted over whole blocks rather than the tile's own width, since flagged blocks are
  // correlated whole. If the blocks cover 32 outputs and w = 5, that makes 32 + 6 - 1 = 37 pairs,
  // and the stride rounds up to 40.
  p.pairCount = p.blocksMax * kBlockOutputs + 2 * p.tapsPerRow - 1;
  p.pairStride = (p.pairCount + 7) / 8 * 8;
  if (p.lanes) {
    p.taps.resize(static_cast<std::size_t>(p.C) * p.h * p.tapsPerRow);
    for (std::int32_t c = 0; c < p.C; ++c)
      for (std::int32_t r = 0; r < p.h; ++r) {
        const std::uint8_t* t = in.templ.planes[c] + static_cast<std::ptrdiff_t>(r) * p.w;
        std::int32_t* out = p.taps.data() + (static_cast<std::size_t>(c) * p.h + r) * p.tapsPerRow;
        for (std::int32_t k = 0; k < p.tapsPerRow; ++k) {
          // Two neighbouring pixels share a tap, the left one in the low half: 7 and 9 give 7 + 9
          // * 65536 = 589831. An odd width leaves the last high half 0, so the column beyond the
          // template adds nothing. The mask is not read here: excluded pixels drop out of the
          // cross term only where the planes hold 0.
          const std::int32_t low = t[2 * k], high = 2 * k + 1 < p.w ? t[2 * k + 1] : 0;
          out[k] = low | high << 16;
        }
      }
  }
  if (p.masked) p.runs = MaskRuns(in.templ);
  return p;
}

// Sized for the widest tile and a full band, so one workspace serves tile after tile; narrower
// tiles and shorter bands use the front of each buffer.
ModeWorkspace::ModeWorkspace(const ModePlan& p) {
  rowStride = static_cast<std::ptrdiff_t>(p.blocksMax) * kBlockOutputs;
  // The last placement row of a band still reads h - 1 source rows below it.
  bandSourceRows = kModeBandRows + p.h - 1;
  prefixStride = p.spanMax + 1;
  const std::size_t C = static_cast<std::size_t>(p.C);
  if (p.lanes) pairs.resize(C * bandSourceRows * p.pairStride);
  // A mask needs sums over arbitrary runs, hence prefix sums for every source row of the band. A
  // full rectangle needs just one running total per column. acc has one row per channel plus a
  // last one for the squares.
  if (p.masked) {
    prefix.resize(C * bandSourceRows * prefixStride);
    prefixSq.resize(static_cast<std::size_t>(bandSourceRows) * prefixStride);
    acc.resize((C + 1) * p.tile);
  } else {
    colSum.resize(C * p.spanMax);
    colSq.resize(static_cast<std::size_t>(p.spanMax));
  }
  // Two slots, for the two placement rows correlated together. Sums are laid out by slot then
  // channel, dots by channel then slot, so their indices are not interchangeable.
  sums.resize(2 * C * rowStride);
  squares.resize(static_cast<std::size_t>(2 * rowStride));
  spreads.resize(squares.size());
  scores.resize(squares.size());
  cross.resize(squares.size());
  dots.resize(2 * C * rowStride);
  active.resize(static_cast<std::size_t>(2 * p.blocksMax));
  either.resize(static_cast<std::size_t>(p.blocksMax));
}

namespace {

class TileScan {
 public:
  TileScan(const ModeScanInput& in, const ModePlan& p, ModeWorkspace& ws, std::int32_t y0,
           std::int32_t bandRows, std::int32_t x0, std::int32_t columns, ModeCross cross)
      : in_(in), p_(p), ws_(ws), cross_(cross), y0_(y0), bandRows_(bandRows), x0_(x0),
        tileColumns_(columns), blocks_((tileColumns_ + kBlockOutputs - 1) / kBlockOutputs),
        span_(tileColumns_ + p.w - 1) {}

  void Run(std::vector<MatchCandidate>& local, BestPlacement* best) {
    // Given squares mean the window sums come from the caller too, so neither the prefix rows nor
    // the column sums are built, and PrepareRow must not touch them.
    if (cross_.squares == nullptr) {
      if (p_.masked) FillPrefixRows();
      else StartColumns();
    }
    if (cross_.values != nullptr) {
      RunWithCross(local, best);
      return;
    }
    if (!p_.lanes) {
      RunPerWindow(local, best);
      return;
    }
    // Each source row is paired once per tile, then reused by every placement row that covers it.
    // The remaining width W - x0 goes along because pairCount can run past the image's right edge.
    for (std::int32_t c = 0; c < p_.C; ++c)
      for (std::int32_t i = 0; i < bandRows_ + p_.h - 1; ++i)
        in_.kernels->pair(in_.planes[c].Row(y0_ + i) + x0_, p_.W - x0_, p_.pairCount,
                          PairsOf(c, i));
    for (std::int32_t yi = 0; yi < bandRows_; yi += 2) {
      // An odd band height leaves a last step of one row.
      const std::int32_t rows = std::min(2, bandRows_ - yi);
      for (std::int32_t i = 0; i < rows; ++i) PrepareRow(yi + i, i);
      bool any = false;
      for (std::int32_t b = 0; b < blocks_; ++b) {
        // A block is correlated for both rows if either needs it. With a single row the second
        // slot still holds flags from the previous step, so they are left out.
        ws_.either[b] = ws_.active[b] | (rows == 2 ? ws_.active[p_.blocksMax + b] : 0);
        any = any || ws_.either[b];
      }
      // Skipping is possible only after PrepareRow has run for both rows, since that call also
      // moves the column sums down.
      if (!any) continue;
      for (std::int32_t c = 0; c < p_.C; ++c)
        in_.kernels->correlate(PairsOf(c, yi), p_.pairStride,
                               p_.taps.data() + static_cast<std::size_t>(c) * p_.h * p_.tapsPerRow,
                               p_.tapsPerRow, p_.h, ws_.either.data(), blocks_, rows,
                               ws_.dots.data() + c * 2 * ws_.rowStride, ws_.rowStride);
      for (std::int32_t i = 0; i < rows; ++i) CollectRow(y0_ + yi + i, i, local, best);
    }
  }

 private:
  std::int32_t* PairsOf(std::int32_t c, std::int32_t i) {
    return ws_.pairs.data() +
           (static_cast<std::ptrdiff_t>(c) * ws_.bandSourceRows + i) * p_.pairStride;
  }
  double* SumsOf(std::int32_t slot, std::int32_t c) {
    return ws_.sums.data() + (static_cast<std::ptrdiff_t>(slot) * p_.C + c) * ws_.rowStride;
  }

  // Row prefix sums of the band's source rows under the tile, per channel and of the squares
  // over all channels: entry k sums columns x0 .. x0 + k - 1.
  void FillPrefixRows() {
    // Example: pixels 3, 5, 2 give entries 0, 3, 8, 10, and columns 1 to 2 sum to 10 - 3 = 7. The
    // squares row is zeroed first because every channel adds its own running total to it.
    for (std::int32_t i = 0; i < bandRows_ + p_.h - 1; ++i) {
      std::int64_t* q = ws_.prefixSq.data() + i * ws_.prefixStride;
      std::fill(q, q + span_ + 1, 0);
      for (std::int32_t c = 0; c < p_.C; ++c) {
        const std::uint8_t* row = in_.planes[c].Row(y0_ + i) + x0_;
        std::int64_t* s =
            ws_.prefix.data() +
            (static_cast<std::ptrdiff_t>(c) * ws_.bandSourceRows + i) * ws_.prefixStride;
        std::int64_t run = 0, runSq = 0;
        s[0] = 0;
        for (std::int32_t k = 0; k < span_; ++k) {
          const std::int64_t v = row[k];
          run += v, runSq += v * v;
          s[k + 1] = run;
          q[k + 1] += runSq;
        }
      }
    }
  }

  // Leaves the column sums standing at placement row 0 of the band, the state from which
  // SlideColumns moves on.
  void StartColumns() {
    std::int64_t* sq = ws_.colSq.data();
    std::fill(sq, sq + span_, 0);
    for (std::int32_t c = 0; c < p_.C; ++c) {
      std::int64_t* s = ws_.colSum.data() + static_cast<std::ptrdiff_t>(c) * p_.spanMax;
      std::fill(s, s + span_, 0);
      for (std::int32_t r = 0; r < p_.h; ++r) {
        const std::uint8_t* row = in_.planes[c].Row(y0_ + r) + x0_;
        for (std::int32_t k = 0; k < span_; ++k) {
          const std::int64_t v = row[k];
          s[k] += v, sq[k] += v * v;
        }
      }
    }
  }

  // Moves the column sums from placement row yi - 1 to yi, so skipping or repeating a row would
  // corrupt all later ones. A leaving 10 and an entering 4 change the sum by -6 and the squares by
  // 16 - 100 = -84. The integers keep this exact over any number of rows.
  void SlideColumns(std::int32_t yi) {
    std::int64_t* sq = ws_.colSq.data();
    for (std::int32_t c = 0; c < p_.C; ++c) {
      std::int64_t* s = ws_.colSum.data() + static_cast<std::ptrdiff_t>(c) * p_.spanMax;
      const std::uint8_t* leaving = in_.planes[c].Row(y0_ + yi - 1) + x0_;
      const std::uint8_t* entering = in_.planes[c].Row(y0_ + yi - 1 + p_.h) + x0_;
      for (std::int32_t k = 0; k < span_; ++k) {
        const std::int64_t a = leaving[k], b = entering[k];
        s[k] += b - a, sq[k] += b * b - a * a;
      }
    }
  }

  // Window sums of placement row yi into slot `slot`, their v, and the slot's block flags.
  void PrepareRow(std::int32_t yi, std::int32_t slot) {
    double* squares = ws_.squares.data() + slot * ws_.rowStride;
    if (cross_.squares != nullptr) {
      // The caller's arrays start at the tile's first placement and share one stride.
      const std::ptrdiff_t at = yi * cross_.stride;
      for (std::int32_t c = 0; c < p_.C; ++c) {
        double* sums = SumsOf(slot, c);
        const std::int64_t* given = cross_.sums[c] + at;
        for (std::int32_t x = 0; x < tileColumns_; ++x) sums[x] = static_cast<double>(given[x]);
      }
      const std::int64_t* given = cross_.squares + at;
      for (std::int32_t x = 0; x < tileColumns_; ++x) squares[x] = static_cast<double>(given[x]);
    } else if (p_.masked) {
      std::int64_t* acc = ws_.acc.data();
      std::fill(acc, acc + static_cast<std::size_t>(p_.C + 1) * p_.tile, 0);
      // The window sum is the total of its mask runs, each a difference of two prefix entries.
      // With run.end at most w, the furthest index is tileColumns_ - 1 + w = span_, the last entry
      // filled.
      for (const MaskRun& run : p_.runs) {
        const std::ptrdiff_t row = yi + run.row;
        for (std::int32_t c = 0; c < p_.C; ++c) {
          const std::int64_t* s =
              ws_.prefix.data() +
              (static_cast<std::ptrdiff_t>(c) * ws_.bandSourceRows + row) * ws_.prefixStride;
          std::int64_t* a = acc + static_cast<std::ptrdiff_t>(c) * p_.tile;
          for (std::int32_t x = 0; x < tileColumns_; ++x) a[x] += s[x + run.end] - s[x + run.start];
        }
        const std::int64_t* q = ws_.prefixSq.data() + row * ws_.prefixStride;
        std::int64_t* a = acc + static_cast<std::ptrdiff_t>(p_.C) * p_.tile;
        for (std::int32_t x = 0; x < tileColumns_; ++x) a[x] += q[x + run.end] - q[x + run.start];
      }
      for (std::int32_t c = 0; c < p_.C; ++c) {
        double* sums = SumsOf(slot, c);
        const std::int64_t* a = acc + static_cast<std::ptrdiff_t>(c) * p_.tile;
        for (std::int32_t x = 0; x < tileColumns_; ++x) sums[x] = static_cast<double>(a[x]);
      }
      const std::int64_t* a = acc + static_cast<std::ptrdiff_t>(p_.C) * p_.tile;
      for (std::int32_t x = 0; x < tileColumns_; ++x) squares[x] = static_cast<double>(a[x]);
    } else {
      // Row 0 was set up by StartColumns; later rows slide by one.
      if (yi > 0) SlideColumns(yi);
      for (std::int32_t c = 0; c < p_.C; ++c) {
        const std::int64_t* col = ws_.colSum.data() + static_cast<std::ptrdiff_t>(c) * p_.spanMax;
        double* sums = SumsOf(slot, c);
        std::int64_t s = 0;
        for (std::int32_t k = 0; k < p_.w; ++k) s += col[k];
        for (std::int32_t x = 0; x < tileColumns_; ++x) {
          sums[x] = static_cast<double>(s);
          // Columns 4, 1, 6, 2 with w = 3 give 11, then 11 + 2 - 4 = 9. The guard stops the last
          // step from reading column span_, one past the end.
          if (x + 1 < tileColumns_) s += col[x + p_.w] - col[x];
        }
      }
      const std::int64_t* col = ws_.colSq.data();
      std::int64_t q = 0;
      for (std::int32_t k = 0; k < p_.w; ++k) q += col[k];
      for (std::int32_t x = 0; x < tileColumns_; ++x) {
        squares[x] = static_cast<double>(q);
        if (x + 1 < tileColumns_) q += col[x + p_.w] - col[x];
      }
    }
    double* spreads = ws_.spreads.data() + slot * ws_.rowStride;
    std::uint8_t* active = ws_.active.data() + slot * p_.blocksMax;
    std::memset(active, 0, static_cast<std::size_t>(blocks_));
    // ModeSpread2's operations, in loops the compiler can vectorise.
    const double* s0 = SumsOf(slot, 0);
    // The spread is the squares' sum less the squared sums over n: with n = 4, pixels 1, 1, 3, 3
    // give 20 - 64 / 4 = 4, while a flat window gives 0. Any channel count other than 1 is read as
    // three.
    if (p_.C == 1) {
      for (std::int32_t x = 0; x < tileColumns_; ++x)
        spreads[x] = squares[x] - s0[x] * s0[x] / in_.stats.n;
    } else {
      const double* s1 = SumsOf(slot, 1);
      const double* s2 = SumsOf(slot, 2);
      for (std::int32_t x = 0; x < tileColumns_; ++x) {
        double ss = s0[x] * s0[x];
        ss = ss + s1[x] * s1[x];
        ss = ss + s2[x] * s2[x];
        spreads[x] = squares[x] - ss / in_.stats.n;
      }
    }
    // One placement above the floor keeps its whole block; a block with none is neither correlated
    // nor scored in this row.
    for (std::int32_t x = 0; x < tileColumns_; ++x)
      if (spreads[x] > kVarianceFloor) active[x / kBlockOutputs] = 1;
  }

  // Scores of placements first .. last - 1 of a slot's row from the cross terms in ws_.cross,
  // collected where they reach the threshold.
  void ScoreSpan(std::int32_t y, std::int32_t slot, std::int32_t first, std::int32_t last,
                 std::vector<MatchCandidate>& local, BestPlacement* best) {
    const std::ptrdiff_t row = slot * ws_.rowStride;
    const double* sums[kMaxChannels] = {};
    for (std::int32_t c = 0; c < p_.C; ++c) sums[c] = SumsOf(slot, c) + first;
    double* scores = ws_.scores.data() + row + first;
    in_.kernels->modeScore(sums, p_.C, ws_.spreads.data() + row + first,
                           ws_.cross.data() + row + first, last - first, in_.stats, scores);
    // A NaN threshold fails this comparison for every score, so nothing is collected, yet best is
    // still offered each one.
    for (std::int32_t x = 0; x < last - first; ++x)
      if (scores[x] >= in_.threshold) local.push_back({x0_ + first + x, y, scores[x]});
    if (best != nullptr)
      for (std::int32_t x = 0; x < last - first; ++x) best->Offer(x0_ + first + x, y, scores[x]);
  }

  // Scalar counterpart of ScoreSpan for a single placement; x counts from the tile's left edge and
  // d is the cross term summed over the channels.
  double ScoreAt(std::int32_t slot, std::int32_t x, double d) {
    const double v = ws_.spreads[slot * ws_.rowStride + x];
    if (v <= kVarianceFloor) return kNoScore;
    double s[kMaxChannels] = {};
    for (std::int32_t c = 0; c < p_.C; ++c) s[c] = SumsOf(slot, c)[x];
    return ModeScoreFromSpread(s, v, d, p_.C, in_.stats);
  }

  void CollectRow(std::int32_t y, std::int32_t slot, std::vector<MatchCandidate>& local,
                  BestPlacement* best) {
    const std::uint8_t* active = ws_.active.data() + slot * p_.blocksMax;
    for (std::int32_t b = 0; b < blocks_; ++b) {
      // Tested per row, since the block may have been correlated just for the other row of the
      // pair.
      if (!active[b]) continue;
      const std::int32_t first = b * kBlockOutputs,
                         last = std::min(tileColumns_, first + kBlockOutputs);
      double* cross = ws_.cross.data() + slot * ws_.rowStride;
      for (std::int32_t x = first; x < last; ++x) {
        // Each channel's cross term is below 2^31 and their sum below 2^33: exact in a double.
        double d = 0;
        for (std::int32_t c = 0; c < p_.C; ++c)
          d += static_cast<double>(
              ws_.dots[(static_cast<std::ptrdiff_t>(c) * 2 + slot) * ws_.rowStride + x]);
        cross[x] = d;
      }
      ScoreSpan(y, slot, first, last, local, best);
    }
  }

  // Beyond the lanes' range: the per-window kernels, one placement at a time.
  void RunPerWindow(std::vector<MatchCandidate>& local, BestPlacement* best) {
    for (std::int32_t yi = 0; yi < bandRows_; ++yi) {
      // Slot 0 is enough with one row at a time, which is why spreads can be indexed by x alone
      // below.
      PrepareRow(yi, 0);
      const std::int32_t y = y0_ + yi;
      for (std::int32_t x = 0; x < tileColumns_; ++x) {
        // Flat windows skip the costly dot product and are not offered to best.
        if (ws_.spreads[x] <= kVarianceFloor) continue;
        std::int64_t d = 0;
        for (std::int32_t c = 0; c < p_.C; ++c)
          d += in_.kernels->dot(in_.planes[c].Row(y), in_.templ.planes[c], p_.w, p_.h,
                                in_.planes[c].stride, x0_ + x);
        const double score = ScoreAt(0, x, static_cast<double>(d));
        if (score >= in_.threshold) local.push_back({x0_ + x, y, score});
        if (best != nullptr) best->Offer(x0_ + x, y, score);
      }
    }
  }

  // Cross terms the caller computed, one row of placements at a time.
  void RunWithCross(std::vector<MatchCandidate>& local, BestPlacement* best) {
    for (std::int32_t yi = 0; yi < bandRows_; ++yi) {
      PrepareRow(yi, 0);
      const std::int32_t y = y0_ + yi;
      const std::int64_t* row = cross_.values + yi * cross_.stride;
      for (std::int32_t x = 0; x < tileColumns_; ++x) ws_.cross[x] = static_cast<double>(row[x]);
      // The block flags are not consulted here: the cross terms already exist, so the whole row is
      // scored in one span.
      ScoreSpan(y, 0, 0, tileColumns_, local, best);
    }
  }

  const ModeScanInput& in_;
  const ModePlan& p_;
  ModeWorkspace& ws_;
  const ModeCross cross_;
  // Members are initialised in declaration order, so tileColumns_ must stay ahead of blocks_,
  // which is computed from it.
  const std::int32_t y0_, bandRows_, x0_, tileColumns_, blocks_, span_;
};

}  // namespace

// Columns must not exceed plan.tile, nor bandRows kModeBandRows, as the workspace is sized by
// them. Finds are appended in increasing y then x within the tile.
void ScanModeTile(const ModeScanInput& in, const ModePlan& plan, ModeWorkspace& ws, std::int32_t y0,
                  std::int32_t bandRows, std::int32_t x0, std::int32_t columns, ModeCross cross,
                  std::vector<MatchCandidate>& found, BestPlacement* best) {
  TileScan(in, plan, ws, y0, bandRows, x0, columns, cross).Run(found, best);
}

bool ScanModesDirect(const ModeScanInput& in, std::vector<MatchCandidate>& candidates) {
  // With a NaN threshold no score can qualify, so there is work to do only if a best placement is
  // wanted.
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  ModePlan plan;
  try {
    // Failure to allocate the taps is reported as false, with candidates untouched.
    plan = MakeModePlan(in, true);
  } catch (...) {
    return false;
  }
  // Rounded up: 2 * kModeBandRows + 1 rows make three bands, the last a single row.
  const std::int32_t bands = (plan.rows + kModeBandRows - 1) / kModeBandRows;
  // The flag is true when a band splits into several tiles. Its finds then arrive tile by tile, so
  // a find low in the first tile precedes one high in the second, and the band is not in y then x
  // order.
  return ScanBandsOnTeam<ModeWorkspace>(
      bands, team, plan.columns > kModeTileOutputs, [&] { return ModeWorkspace(plan); },
      [&](std::int32_t band, ModeWorkspace& ws, std::vector<MatchCandidate>& bandFinds,
          BestPlacement* best) {
        const std::int32_t y0 = band * kModeBandRows,
                           bandRows = std::min(kModeBandRows, plan.rows - y0);
        // Neighbouring tiles share w - 1 source columns but no placements, so no find is reported
        // twice.
        for (std::int32_t x0 = 0; x0 < plan.columns; x0 += kModeTileOutputs)
          ScanModeTile(in, plan, ws, y0, bandRows, x0,
                       std::min(kModeTileOutputs, plan.columns - x0), {}, bandFinds, best);
      },
      in.best, candidates);
}

}  // namespace imgseek
