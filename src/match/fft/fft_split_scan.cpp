/*
 * Scans a source image for a template by splitting the template into sub-templates and the
 * placements into groups of blocks. For each group the team clears one shared accumulator, then
 * works phase by phase: it transforms that phase's sub-templates, then correlates pairs of source
 * tiles with them and adds the rounded results to the blocks. Once a group's phases are done, its
 * rows are turned into scores and each row item fills its own candidate list. The order of these
 * steps matters, because spectra and accumulator are reused by the next phase and the next group.
 * The lists are joined after the last group.
 */
#include "match/fft/fft_split_scan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "base/thread_team.h"
#include "match/core/score_window.h"
#include "match/core/team_slots.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_split_correlation.h"
#include "match/fft/fft_split_plan.h"
#include "match/kernels/column_sums.h"
#include "match/kernels/correlation_rows.h"
#include "match/kernels/match_kernels.h"

namespace imgseek {
namespace {

// Rounds the quotient up for a >= 0 and b > 0: Ceil(10, 4) is 13 / 4 = 3. The 64-bit parameters
// keep a + b - 1 from overflowing before the result is narrowed.
std::int32_t Ceil(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>((a + b - 1) / b);
}

// Storage shared by the team for the whole call.
struct Shared {
  FftSplitShape shape;
  std::vector<FftSubSpectrum> spectra;  // of the current phase, row by row
  std::vector<std::int64_t> acc;        // the current group's placements
  // Entries from one placement row of the group to the next; it stays at the full group width even
  // where the last group is narrower.
  std::ptrdiff_t accStride = 0;
  std::unique_ptr<std::mutex[]> locks;  // one per block of a group
  std::vector<FftSplitPhase> phases;
  std::int32_t scoreItems = 0;                     // per group
  // Indexed g * scoreItems + item. One work item writes each list, so pushing to it takes no lock.
  std::vector<std::vector<MatchCandidate>> found;  // per group and score item
};

// One thread's storage.
struct ThreadScratch {
  FftSplitWorkspace fft;
  std::vector<std::int64_t> columnSums, columnSquares;
  std::vector<double> sums, squareSums, scores;
  std::vector<std::int32_t> dots;

  // A row of placements reads w - 1 source columns beyond its own count, hence the longer column
  // arrays: 8 placements of a template 5 wide touch 12 columns.
  ThreadScratch(const Shared& s, const FftSplitPlan& p, std::int32_t w) : fft(s.shape) {
    const std::size_t row = static_cast<std::size_t>(p.x.groupBlocks) * p.x.step;
    columnSums.resize(row + w - 1), columnSquares.resize(row + w - 1);
    sums.resize(row), squareSums.resize(row), scores.resize(row), dots.resize(row);
  }
};

// Turns a work index into a sub-template of the phase, row by row. With i in [2, 5) and j in [1,
// 3), index 4 gives i = 2 + 4 % 3 = 3 and j = 1 + 4 / 3 = 2. RunPair looks spectra up by the same
// numbering, so the two must change together. Each index writes its own slot, which lets threads
// run without a lock.
void MakeSpectrum(const ScanInput& in, const FftSplitPlan& p, const FftSplitPhase& ph,
                  std::int32_t index, Shared& s, FftSplitWorkspace& ws) {
  const std::int32_t across = ph.i.end - ph.i.begin;
  const std::int32_t i = ph.i.begin + index % across, j = ph.j.begin + index / across;
  const std::uint8_t* corner = in.templatePixels +
                               static_cast<std::ptrdiff_t>(j) * p.y.step * in.templateWidth +
                               static_cast<std::ptrdiff_t>(i) * p.x.step;
  MakeFftSubSpectrum(s.shape, corner, in.templateWidth, p.x.SubExtent(i), p.y.SubExtent(j), ws,
                     s.spectra[static_cast<std::size_t>(index)]);
}

// The tile pair's spectrum, then each sub-template of the phase that meets it: the rounded
// correlations added into the blocks they belong to.
void RunPair(const ScanInput& in, const FftSplitPlan& p, const FftSplitPhase& ph,
             const FftSplitPairItem& item, Shared& s, FftSplitWorkspace& ws) {
  const FftSplitGroup grp = FftSplitGroupAt(p, ph.group);
  const std::int32_t sx = p.x.step, sy = p.y.step;
  // One forward transform serves every sub-template in the loops below, so the correlation step
  // must leave this spectrum in ws intact.
  ForwardFftSplitPair(s.shape, in.source, item.P * sx, item.Q * sy, item.hasB, (item.P + 1) * sx,
                      item.Q * sy, ws);
  const std::int32_t across = ph.i.end - ph.i.begin;
  for (std::int32_t j = ph.j.begin; j < ph.j.end; ++j) {
    // Sub-template j starts j steps down the template and block K starts K steps down the
    // placements, so together they read the source from step K + j. A tile at Q therefore feeds
    // block Q - j, which may lie outside this group.
    const std::int32_t K = item.Q - j;
    if (!FftSplitWithin(K, grp.ky)) continue;
    const std::int32_t rows = p.y.BlockExtent(K);
    for (std::int32_t i = ph.i.begin; i < ph.i.end; ++i) {
      // The same relation across, for both tiles of the pair: with P = 5 and i = 2 they feed
      // blocks 3 and 4. Either may fall outside the group, and the second tile may be absent.
      const std::int32_t ka = item.P - i, kb = item.P + 1 - i;
      const bool a = FftSplitWithin(ka, grp.kx), b = item.hasB && FftSplitWithin(kb, grp.kx);
      if (!a && !b) continue;
      const std::int32_t columns =
          std::max(a ? p.x.BlockExtent(ka) : 0, b ? p.x.BlockExtent(kb) : 0);
      const std::size_t spectrum =
          static_cast<std::size_t>((j - ph.j.begin) * across + i - ph.i.begin);
      CorrelateFftSplitPair(s.shape, s.spectra[spectrum], columns, ws);
      auto add = [&](std::int32_t k, const std::vector<double>& values) {
        const std::int32_t bx = k - grp.kx.begin, by = K - grp.ky.begin;
        std::int64_t* to = s.acc.data() + static_cast<std::ptrdiff_t>(by) * sy * s.accStride +
                           static_cast<std::ptrdiff_t>(bx) * sx;
        // Different pairs can reach the same block in one step: P = 5 with i = 2 and P = 6 with i
        // = 3 both add to block 3. The lock covers just that block, and a thread holds one at a
        // time, so no lock order is needed.
        std::lock_guard<std::mutex> hold(
            s.locks[static_cast<std::size_t>(by * p.x.groupBlocks + bx)]);
        // The terms are rounded to integers before they are added, so the total doesn't depend on
        // which thread gets the lock first.
        AddRoundedFftSplit(s.shape, values.data(), p.x.BlockExtent(k), rows, to, s.accStride);
      };
      if (a) add(ka, ws.re);
      if (b) add(kb, ws.im);
    }
  }
}

// Scores placement rows [item kFftSplitScoreRows, + kFftSplitScoreRows) of group g from the
// accumulated cross terms, into its list in increasing y then x.
void ScoreRows(const ScanInput& in, const FftSplitPlan& p, std::int32_t g, std::int32_t item,
               Shared& s, ThreadScratch& t, BestPlacement* best) {
  const FftSplitGroup grp = FftSplitGroupAt(p, g);
  const std::int32_t w = in.templateWidth, h = in.templateHeight;
  const std::int32_t x0 = grp.kx.begin * p.x.step;
  const std::int32_t columns = std::min(grp.kx.end * p.x.step, p.x.placements) - x0;
  const std::int32_t groupY = grp.ky.begin * p.y.step;
  const std::int32_t groupRows = std::min(grp.ky.end * p.y.step, p.y.placements) - groupY;
  const std::int32_t first = item * kFftSplitScoreRows;
  // scoreItems is counted for a full group, so a shorter last group leaves items with no rows. At
  // 16 rows an item, a group of 20 rows gives item 1 four rows and item 2 none.
  if (first >= groupRows) return;
  const std::int32_t rows = std::min(kFftSplitScoreRows, groupRows - first);
  const std::int32_t span = columns + w - 1;
  const std::uint8_t* top = in.source.Row(groupY + first) + x0;
  std::int64_t* colSum = t.columnSums.data();
  std::int64_t* colSq = t.columnSquares.data();
  std::vector<MatchCandidate>& found = s.found[static_cast<std::size_t>(g) * s.scoreItems + item];
  StartColumnSums(top, in.source.stride, span, h, colSum, colSq);
  // Up to kMaxLanePixels every cross term fits the 32-bit entries of the score kernels.
  const bool narrow = p.n <= kMaxLanePixels;
  // sum (s - 128)(t - 128) = D - 128 S - 128 T + 128^2 N: the centred sums give D back.
  const std::int64_t fixed =
      std::int64_t{kFftCentre} * p.templateSum - std::int64_t{kFftCentre} * kFftCentre * p.n;
  for (std::int32_t yi = 0; yi < rows; ++yi) {
    // The column sums carry over from the row before, so rows must be visited in order, one slide
    // each.
    if (yi > 0) SlideColumnSums(top, in.source.stride, span, h, yi, colSum, colSq);
    const std::int32_t y = groupY + first + yi;
    const std::int64_t* acc = s.acc.data() + static_cast<std::ptrdiff_t>(first + yi) * s.accStride;
    // Exact integers below 2^53, as in the integer scan.
    std::int64_t sum = 0, sq = 0;
    for (std::int32_t c = 0; c < w; ++c) sum += colSum[c], sq += colSq[c];
    for (std::int32_t x = 0; x < columns; ++x) {
      t.sums[x] = static_cast<double>(sum);
      t.squareSums[x] = static_cast<double>(sq);
      // Undoes the centring. For one pixel with source 130 and template 125, acc is 2 * -3 = -6,
      // 128 * 130 is 16640 and fixed is 128 * 125 - 16384 = -384, which add up to 16250 = 130 *
      // 125.
      const std::int64_t d = acc[x] + std::int64_t{kFftCentre} * sum + fixed;
      if (narrow) t.dots[x] = static_cast<std::int32_t>(d);
      else t.scores[x] = ScoreWindow(t.sums[x], t.squareSums[x], static_cast<double>(d), in.stats);
      // At the last placement, x + w equals span, one past the column sums, so the window must not
      // move again.
      if (x + 1 < columns) {
        sum += colSum[x + w] - colSum[x];
        sq += colSq[x + w] - colSq[x];
      }
    }
    if (narrow)
      in.kernels->score(t.sums.data(), t.squareSums.data(), t.dots.data(), columns, in.stats,
                        t.scores.data());
    for (std::int32_t x = 0; x < columns; ++x)
      if (t.scores[x] >= in.threshold) found.push_back({x0 + x, y, t.scores[x]});
    // The best placement is offered every score, including those below the threshold.
    if (best != nullptr)
      for (std::int32_t x = 0; x < columns; ++x) best->Offer(x0 + x, y, t.scores[x]);
  }
}

// FftSplitPlan, shared storage and every phase's work list. False when storage ran out.
bool Prepare(const ScanInput& in, const FftSplitPlan& p, Shared& s) {
  // Any exception from the allocations below becomes a false return, before any team work has
  // begun.
  try {
    s.shape = MakeFftSplitShape(p.split.nx, p.split.ny);
    const std::int32_t spectra = p.x.chunkSubs * p.y.chunkSubs;
    s.spectra.resize(static_cast<std::size_t>(spectra));
    for (FftSubSpectrum& sp : s.spectra) {
      sp.re.resize(static_cast<std::size_t>(p.split.nx) * s.shape.transposedStride);
      sp.im.resize(sp.re.size());
    }
    s.accStride = static_cast<std::ptrdiff_t>(p.x.groupBlocks) * p.x.step;
    s.acc.resize(static_cast<std::size_t>(s.accStride * p.y.groupBlocks * p.y.step));
    // A mutex can be neither copied nor moved, so the locks live in a plain array instead of a
    // resizable vector.
    s.locks.reset(new std::mutex[static_cast<std::size_t>(p.x.groupBlocks * p.y.groupBlocks)]);
    s.phases = MakeFftSplitPhases(p);
    s.scoreItems = Ceil(static_cast<std::int64_t>(p.y.groupBlocks) * p.y.step, kFftSplitScoreRows);
    s.found.resize(static_cast<std::size_t>(p.x.groups * p.y.groups) * s.scoreItems);
  } catch (...) {
    return false;
  }
  (void)in;
  return true;
}

}  // namespace

bool ScanCorrelationFftSplit(const ScanInput& in, FftSplit split,
                             std::vector<MatchCandidate>& candidates) {
  // No score compares >= NaN, so without a best placement to report there is nothing to compute.
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const int team = TeamSize(in.threads);
  FftSplitPlan p = MakeFftSplitPlan(in.source.width, in.source.height, in.templateWidth,
                                    in.templateHeight, split);
  // Must be set before scoring, where ScoreRows uses it to undo the centring.
  p.templateSum = static_cast<std::int64_t>(in.stats.sum);  // an exact integer
  Shared s;
  if (!Prepare(in, p, s)) return false;
  const std::int32_t groups = p.x.groups * p.y.groups;
  // Each step below is one team call, so a step's items all end before the next step starts;
  // a thread's scratch, made on its first item, serves it through every step.
  TeamSlots<ThreadScratch> slots;
  if (!slots.Open(team)) return false;
  auto step = [&](std::int32_t items, auto work) {
    slots.Run(
        items, [&] { return ThreadScratch(s, p, in.templateWidth); },
        [&](std::int32_t k, std::int32_t, ThreadScratch& scratch, BestPlacement& best) {
          work(k, scratch, best);
        });
  };
  const std::ptrdiff_t accumulators = static_cast<std::ptrdiff_t>(s.acc.size());
  std::size_t next = 0;  // the first phase of the current group
  for (std::int32_t g = 0; g < groups; ++g) {
    // Clears in chunks of 4096 entries: 10000 entries make 3 chunks, the last stopping at 10000.
    // Without this, the previous group's sums would leak into this one, as RunPair only adds.
    const std::int32_t chunks = static_cast<std::int32_t>((accumulators + 4095) / 4096);
    step(chunks, [&](std::int32_t c, ThreadScratch&, BestPlacement&) {
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(c) * 4096;
      std::fill(s.acc.begin() + i, s.acc.begin() + std::min<std::ptrdiff_t>(i + 4096, accumulators),
                0);
    });
    // The cursor moves forward only, so phases must be listed in increasing group order; one out
    // of place would stop the walk and leave later cross terms out.
    for (; next < s.phases.size() && s.phases[next].group == g; ++next) {
      const FftSplitPhase& ph = s.phases[next];
      const std::int32_t spectra = (ph.i.end - ph.i.begin) * (ph.j.end - ph.j.begin);
      step(spectra, [&](std::int32_t k, ThreadScratch& t, BestPlacement&) {
        MakeSpectrum(in, p, ph, k, s, t.fft);
      });
      step(static_cast<std::int32_t>(ph.items.size()),
           [&](std::int32_t k, ThreadScratch& t, BestPlacement&) {
             RunPair(in, p, ph, ph.items[static_cast<std::size_t>(k)], s, t.fft);
           });
    }
    // Runs after the group's last phase, since until then the accumulator holds partial sums.
    step(s.scoreItems, [&](std::int32_t item, ThreadScratch& t, BestPlacement& best) {
      ScoreRows(in, p, g, item, s, t, in.best != nullptr ? &best : nullptr);
    });
  }
  // A failure here returns before candidates is touched.
  if (!slots.Close(in.best)) return false;

  // With several groups side by side, joining lists group by group can break the y-then-x order,
  // as a group's first rows would follow its left neighbour's last ones; the flag marks that case.
  return AppendFftSplitFinds(p, s.found, s.scoreItems, p.x.groups > 1, candidates);
}

}  // namespace imgseek
