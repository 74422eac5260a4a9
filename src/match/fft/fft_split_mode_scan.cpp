#include "match/fft/fft_split_mode_scan.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <optional>

#include "base/thread_team.h"
#include "match/core/team_slots.h"
#include "match/fft/fft_correlation.h"
#include "match/fft/fft_split_correlation.h"
#include "match/fft/fft_tile_grid.h"
#include "match/kernels/column_sums.h"
#include "match/scan/mode_tile_scan.h"

namespace imgseek {
namespace {

// Sub-templates of a w-wide packed image (a template plane, or the mask) correlated into
// accumulator `acc`, scaled by `scale`: pixels less `centre`.
struct SubImage {
  const std::uint8_t* pixels;
  std::int32_t centre;
  std::int32_t acc;
  std::int64_t scale;
};

// One walk over the tile pairs of a phase: of one source plane's centred pixels (`plane`) or of
// the squares summed over the planes (`plane` -1, as `part`), each correlated with the
// sub-templates of one or two images.
struct Pass {
  std::int32_t plane;
  FftSplitSquares part;
  std::int32_t images;
  SubImage image[2];
};

// The accumulators: 0 the cross terms; with a mask, 1 + c channel c's window sums and 1 + C
// those of the summed squares, from one correlation whole or two in parts (FftSplitSquareParts).
// A plane's window sums take its cross terms' forward transforms where both are on one split
// (`sharedSums`), else passes of their own.
std::vector<Pass> CrossPasses(const ModeScanInput& in, bool sharedSums) {
  std::vector<Pass> passes;
  for (std::int32_t c = 0; c < in.templ.channels; ++c) {
    Pass p{c, FftSplitSquares::kWhole, 1, {{in.templ.planes[c], kFftCentre, 0, 1}, {}}};
    if (sharedSums) p.images = 2, p.image[1] = {in.templ.mask, 0, 1 + c, 1};
    passes.push_back(p);
  }
  return passes;
}

std::vector<Pass> PlaneSumsPasses(const ModeScanInput& in) {
  std::vector<Pass> passes;
  for (std::int32_t c = 0; c < in.templ.channels; ++c)
    passes.push_back({c, FftSplitSquares::kWhole, 1, {{in.templ.mask, 0, 1 + c, 1}, {}}});
  return passes;
}

std::vector<Pass> SquaresPasses(const ModeScanInput& in, std::int32_t squareParts) {
  const std::int32_t C = in.templ.channels;
  const SubImage none{};
  std::vector<Pass> passes;
  if (squareParts == 1) {
    passes.push_back({-1, FftSplitSquares::kWhole, 1, {{in.templ.mask, 0, 1 + C, 1}, none}});
  } else {
    passes.push_back({-1, FftSplitSquares::kHigh, 1, {{in.templ.mask, 0, 1 + C, 128}, none}});
    passes.push_back({-1, FftSplitSquares::kLow, 1, {{in.templ.mask, 0, 1 + C, 1}, none}});
  }
  return passes;
}

// What a walk over tile pairs reads and writes besides the pass: the plan whose blocks it fills
// (its group's origin at the accumulators'), its transforms, the sub-template spectra of the
// current phase (row by row), one lock per block of the group, and the planes its tiles are
// taken from.
struct Walk {
  const FftSplitPlan* plan;
  const FftSplitShape* shape;
  const std::vector<FftSubSpectrum>* spectra;  // [2]: per image
  std::mutex* locks;
  const ImageView* planes;
};

// Window sums in passes of their own, on their split: its transforms, the mask's spectra of the
// sub-masks i x j (made again for a phase of other sub-masks, or where they were released), and
// the locks of its blocks.
struct OwnSums {
  FftSplit split;
  std::vector<Pass> passes;
  FftSplitShape shape;
  std::vector<FftSubSpectrum> spectra;
  FftSplitRange i{0, 0}, j{0, 0};
  std::unique_ptr<std::mutex[]> locks;
  std::size_t lockCount = 0;
};

struct Shared {
  FftSplitShape shape;
  std::vector<FftSubSpectrum> spectra[2];  // the cross terms' passes', of the current phase
  std::vector<OwnSums> own;                // one or two splits
  std::size_t heldSpectra = 0;             // doubles: the largest of the walks' spectra
  std::vector<std::vector<std::int64_t>> acc;
  std::ptrdiff_t accStride = 0;
  std::unique_ptr<std::mutex[]> locks;  // one per block of a group, for every accumulator
  std::vector<FftSplitPhase> phases;
  std::int32_t scoreItems = 0;
  std::vector<std::vector<MatchCandidate>> found;  // per group and score item
  std::int64_t templateSum = 0;                    // over every channel
  std::int64_t maskPixels = 0;
  std::int64_t squaresOffset = 0;  // what the summed squares' entries are less
};

// One thread's storage: the transforms' (for the tiles of the step at hand: made again where the
// sums' tiles differ from the cross terms', so that a thread holds one set), the integer scan's
// scoring storage and the exact terms of one run of placements (kFftSplitScoreRows x
// kModeTileOutputs).
struct ThreadScratch {
  std::optional<FftSplitWorkspace> fft;
  ModeWorkspace mode;
  std::vector<std::int64_t> colSum[kMaxChannels], colSq[kMaxChannels];
  std::vector<std::int64_t> cross, sums[kMaxChannels], squares;

  explicit ThreadScratch(const ModePlan& plan) : mode(plan) {
    const std::size_t span = static_cast<std::size_t>(kModeTileOutputs + plan.w - 1);
    const std::size_t run = static_cast<std::size_t>(kFftSplitScoreRows) * kModeTileOutputs;
    for (std::int32_t c = 0; c < plan.C; ++c) colSum[c].resize(span), colSq[c].resize(span);
    cross.resize(run);
    if (!plan.masked) return;
    for (std::int32_t c = 0; c < plan.C; ++c) sums[c].resize(run);
    squares.resize(run);
  }
  FftSplitWorkspace& Fft(const FftSplitShape& shape) {
    if (!fft || fft->re.size() != static_cast<std::size_t>(shape.ny) * shape.stride ||
        fft->spectrumRe.size() != static_cast<std::size_t>(shape.nx) * shape.transposedStride) {
      fft.reset();
      fft.emplace(shape);
    }
    return *fft;
  }
};

// Spectrum `index` of the phase's sub-templates of `image` into `out`.
void MakeSpectrum(const ModeScanInput& in, const FftSplitPlan& p, const FftSplitPhase& ph,
                  const FftSplitShape& shape, const SubImage& image, std::int32_t index,
                  FftSplitWorkspace& ws, std::vector<FftSubSpectrum>& out) {
  const std::int32_t across = ph.i.end - ph.i.begin;
  const std::int32_t i = ph.i.begin + index % across, j = ph.j.begin + index / across;
  const std::uint8_t* corner = image.pixels +
                               static_cast<std::ptrdiff_t>(j) * p.y.step * in.templ.width +
                               static_cast<std::ptrdiff_t>(i) * p.x.step;
  MakeFftSubSpectrum(shape, corner, in.templ.width, p.x.SubExtent(i), p.y.SubExtent(j), ws,
                     out[static_cast<std::size_t>(index)], image.centre);
}

// The tile pair's spectrum, then each sub-template of the phase that meets it: the rounded
// correlations added into the blocks they belong to.
void RunPair(const Walk& walk, std::int32_t channels, const FftSplitPhase& ph, const Pass& pass,
             const FftSplitPairItem& item, Shared& s, FftSplitWorkspace& ws) {
  const FftSplitPlan& p = *walk.plan;
  const FftSplitShape& shape = *walk.shape;
  const FftSplitGroup grp = FftSplitGroupAt(p, ph.group);
  const std::int32_t sx = p.x.step, sy = p.y.step;
  if (pass.plane < 0)
    ForwardFftSplitSquaresPair(shape, walk.planes, channels, item.P * sx, item.Q * sy, item.hasB,
                               (item.P + 1) * sx, item.Q * sy, ws, pass.part);
  else
    ForwardFftSplitPair(shape, walk.planes[pass.plane], item.P * sx, item.Q * sy, item.hasB,
                        (item.P + 1) * sx, item.Q * sy, ws);
  const std::int32_t across = ph.i.end - ph.i.begin;
  for (std::int32_t j = ph.j.begin; j < ph.j.end; ++j) {
    const std::int32_t K = item.Q - j;
    if (!FftSplitWithin(K, grp.ky)) continue;
    const std::int32_t rows = p.y.BlockExtent(K);
    for (std::int32_t i = ph.i.begin; i < ph.i.end; ++i) {
      const std::int32_t ka = item.P - i, kb = item.P + 1 - i;
      const bool a = FftSplitWithin(ka, grp.kx), b = item.hasB && FftSplitWithin(kb, grp.kx);
      if (!a && !b) continue;
      const std::int32_t columns =
          std::max(a ? p.x.BlockExtent(ka) : 0, b ? p.x.BlockExtent(kb) : 0);
      const std::size_t spectrum =
          static_cast<std::size_t>((j - ph.j.begin) * across + i - ph.i.begin);
      for (std::int32_t m = 0; m < pass.images; ++m) {
        CorrelateFftSplitPair(shape, walk.spectra[m][spectrum], columns, ws);
        std::vector<std::int64_t>& acc = s.acc[static_cast<std::size_t>(pass.image[m].acc)];
        auto add = [&](std::int32_t k, const std::vector<double>& values) {
          const std::int32_t bx = k - grp.kx.begin, by = K - grp.ky.begin;
          std::int64_t* to = acc.data() + static_cast<std::ptrdiff_t>(by) * sy * s.accStride +
                             static_cast<std::ptrdiff_t>(bx) * sx;
          std::lock_guard<std::mutex> hold(
              walk.locks[static_cast<std::size_t>(by * p.x.groupBlocks + bx)]);
          AddRoundedFftSplit(shape, values.data(), p.x.BlockExtent(k), rows, to, s.accStride,
                             pass.image[m].scale);
        };
        if (a) add(ka, ws.re);
        if (b) add(kb, ws.im);
      }
    }
  }
}

// Scores placement rows [item kFftSplitScoreRows, + kFftSplitScoreRows) of group g, a run of
// kModeTileOutputs columns at a time, from the accumulated terms: each run's finds in
// increasing y then x.
void ScoreRows(const ModeScanInput& in, const ModePlan& plan, const FftSplitPlan& p, std::int32_t g,
               std::int32_t item, Shared& s, ThreadScratch& t, BestPlacement* best) {
  const FftSplitGroup grp = FftSplitGroupAt(p, g);
  const std::int32_t w = plan.w, h = plan.h, C = plan.C;
  const std::int32_t groupX = grp.kx.begin * p.x.step;
  const std::int32_t groupColumns = std::min(grp.kx.end * p.x.step, p.x.placements) - groupX;
  const std::int32_t groupY = grp.ky.begin * p.y.step;
  const std::int32_t groupRows = std::min(grp.ky.end * p.y.step, p.y.placements) - groupY;
  const std::int32_t first = item * kFftSplitScoreRows;
  if (first >= groupRows) return;
  const std::int32_t rows = std::min(kFftSplitScoreRows, groupRows - first);
  std::vector<MatchCandidate>& found = s.found[static_cast<std::size_t>(g) * s.scoreItems + item];
  // sum (s - 128)(t - 128) = D - 128 S - 128 T + 128^2 N a channel, S the window's sum (of
  // every pixel of the rectangle), T the template plane's (zeros where masked out); a mask's
  // correlations with centred pixels give sum m s - 128 M, with the summed squares' entries
  // sum m (sum_c s_c^2 - 256 sum_c s_c + C 128^2) - offset M (M the mask's pixels).
  const std::int64_t centre = kFftCentre, n = static_cast<std::int64_t>(w) * h;
  const std::int64_t crossFixed = centre * s.templateSum - C * centre * centre * n;
  for (std::int32_t cx = 0; cx < groupColumns; cx += kModeTileOutputs) {
    const std::int32_t columns = std::min(kModeTileOutputs, groupColumns - cx);
    const std::int32_t span = columns + w - 1;
    const std::int32_t x0 = groupX + cx;
    for (std::int32_t c = 0; c < C; ++c)
      StartColumnSums(in.planes[c].Row(groupY + first) + x0, in.planes[c].stride, span, h,
                      t.colSum[c].data(), t.colSq[c].data());
    for (std::int32_t yi = 0; yi < rows; ++yi) {
      if (yi > 0)
        for (std::int32_t c = 0; c < C; ++c)
          SlideColumnSums(in.planes[c].Row(groupY + first) + x0, in.planes[c].stride, span, h, yi,
                          t.colSum[c].data(), t.colSq[c].data());
      const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(first + yi) * s.accStride + cx;
      const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(yi) * columns;
      std::int64_t window = 0;  // over every channel
      for (std::int32_t c = 0; c < C; ++c)
        for (std::int32_t k = 0; k < w; ++k) window += t.colSum[c][static_cast<std::size_t>(k)];
      for (std::int32_t x = 0; x < columns; ++x) {
        t.cross[static_cast<std::size_t>(to + x)] =
            s.acc[0][static_cast<std::size_t>(from + x)] + centre * window + crossFixed;
        if (x + 1 < columns)
          for (std::int32_t c = 0; c < C; ++c)
            window += t.colSum[c][static_cast<std::size_t>(x + w)] -
                      t.colSum[c][static_cast<std::size_t>(x)];
      }
      if (!plan.masked) continue;
      for (std::int32_t x = 0; x < columns; ++x) {
        std::int64_t all = 0;
        for (std::int32_t c = 0; c < C; ++c) {
          const std::int64_t sum =
              s.acc[static_cast<std::size_t>(1 + c)][static_cast<std::size_t>(from + x)] +
              centre * s.maskPixels;
          t.sums[c][static_cast<std::size_t>(to + x)] = sum;
          all += sum;
        }
        t.squares[static_cast<std::size_t>(to + x)] =
            s.acc[static_cast<std::size_t>(1 + C)][static_cast<std::size_t>(from + x)] +
            2 * centre * all + (s.squaresOffset - C * centre * centre) * s.maskPixels;
      }
    }
    ModeCross terms{t.cross.data(), columns};
    if (plan.masked) {
      for (std::int32_t c = 0; c < C; ++c) terms.sums[c] = t.sums[c].data();
      terms.squares = t.squares.data();
    }
    ScanModeTile(in, plan, t.mode, groupY + first, rows, x0, columns, terms, found, best);
  }
}

std::vector<FftSubSpectrum> SpectraOf(const FftSplitPlan& p, const FftSplitShape& shape) {
  std::vector<FftSubSpectrum> spectra(static_cast<std::size_t>(p.x.chunkSubs * p.y.chunkSubs));
  for (FftSubSpectrum& sp : spectra) {
    sp.re.resize(static_cast<std::size_t>(p.split.nx) * shape.transposedStride);
    sp.im.resize(sp.re.size());
  }
  return spectra;
}

// The sums' plan for the placements of group g of `p`: the same placements on the sums' split,
// in one group whose origin is g's.
FftSplitPlan SumsPlanOf(const FftSplitPlan& p, std::int32_t g, std::int32_t w, std::int32_t h,
                        FftSplit sums) {
  const FftSplitGroup grp = FftSplitGroupAt(p, g);
  const std::int32_t columns =
      std::min(grp.kx.end * p.x.step, p.x.placements) - grp.kx.begin * p.x.step;
  const std::int32_t rows =
      std::min(grp.ky.end * p.y.step, p.y.placements) - grp.ky.begin * p.y.step;
  sums.groupPlacements = static_cast<std::int64_t>(CeilDivide(columns, sums.stepX)) * sums.stepX *
                         CeilDivide(rows, sums.stepY) * sums.stepY;
  return MakeFftSplitPlan(columns + w - 1, rows + h - 1, w, h, sums);
}

// The spectra of the cross terms and of each split of sums are held together while they take no
// more than the largest of them alone (s.heldSpectra, in doubles); beyond, only the walk's at
// hand are, made again at each group, so that the sums' splits add nothing to a call's largest
// (16 x 17 MB for one phase of 1024 x 1024 tiles).
std::size_t Doubles(const std::vector<FftSubSpectrum>& spectra) {
  std::size_t n = 0;
  for (const FftSubSpectrum& sp : spectra) n += sp.re.size() + sp.im.size();
  return n;
}

std::size_t DoublesOf(const FftSplitPlan& p, const FftSplitShape& shape) {
  return static_cast<std::size_t>(p.x.chunkSubs * p.y.chunkSubs) * 2 * p.split.nx *
         shape.transposedStride;
}

void Release(std::vector<FftSubSpectrum>& spectra) { std::vector<FftSubSpectrum>().swap(spectra); }

void HoldCrossSpectra(const FftSplitPlan& p, bool sharedSums, Shared& s) {
  const std::size_t wanted = DoublesOf(p, s.shape) * (sharedSums ? 2 : 1);
  std::size_t held = 0;
  for (const OwnSums& own : s.own) held += Doubles(own.spectra);
  if (held + wanted > s.heldSpectra)
    for (OwnSums& own : s.own) Release(own.spectra), own.i = own.j = {0, 0};
  if (s.spectra[0].empty()) s.spectra[0] = SpectraOf(p, s.shape);
  if (sharedSums && s.spectra[1].empty()) s.spectra[1] = SpectraOf(p, s.shape);
}

void HoldSumsSpectra(const FftSplitPlan& q, OwnSums& own, Shared& s) {
  if (own.spectra.empty()) {
    const std::size_t wanted = DoublesOf(q, own.shape);
    std::size_t held = Doubles(s.spectra[0]) + Doubles(s.spectra[1]);
    for (const OwnSums& other : s.own) held += Doubles(other.spectra);
    if (held + wanted > s.heldSpectra) {
      Release(s.spectra[0]), Release(s.spectra[1]);
      for (OwnSums& other : s.own) Release(other.spectra), other.i = other.j = {0, 0};
    }
    own.spectra = SpectraOf(q, own.shape), own.i = own.j = {0, 0};
  }
}

bool Prepare(const ModeScanInput& in, const FftSplitPlan& p, bool sharedSums,
             std::int32_t accumulators, Shared& s) {
  try {
    s.shape = MakeFftSplitShape(p.split.nx, p.split.ny);
    s.heldSpectra = DoublesOf(p, s.shape) * (sharedSums ? 2 : 1);
    for (OwnSums& own : s.own) {
      own.shape = MakeFftSplitShape(own.split.nx, own.split.ny);
      s.heldSpectra = std::max(
          s.heldSpectra,
          DoublesOf(SumsPlanOf(p, 0, in.templ.width, in.templ.height, own.split), own.shape));
    }
    s.accStride = static_cast<std::ptrdiff_t>(p.x.groupBlocks) * p.x.step;
    s.acc.resize(static_cast<std::size_t>(accumulators));
    for (auto& a : s.acc)
      a.resize(static_cast<std::size_t>(s.accStride * p.y.groupBlocks * p.y.step));
    s.locks.reset(new std::mutex[static_cast<std::size_t>(p.x.groupBlocks * p.y.groupBlocks)]);
    s.phases = MakeFftSplitPhases(p);
    s.scoreItems =
        CeilDivide(static_cast<std::int64_t>(p.y.groupBlocks) * p.y.step, kFftSplitScoreRows);
    s.found.resize(static_cast<std::size_t>(p.x.groups * p.y.groups) * s.scoreItems);
  } catch (...) {
    return false;
  }
  const std::size_t pixels = static_cast<std::size_t>(in.templ.width) * in.templ.height;
  for (std::int32_t c = 0; c < in.templ.channels; ++c)
    for (std::size_t i = 0; i < pixels; ++i) s.templateSum += in.templ.planes[c][i];
  if (in.templ.mask != nullptr)
    for (std::size_t i = 0; i < pixels; ++i) s.maskPixels += in.templ.mask[i];
  return true;
}

}  // namespace

std::int32_t FftSplitSquareParts(std::int32_t w, std::int32_t h, FftSplit split,
                                 std::int32_t channels) {
  const FftSplitAxis x = MakeFftSplitAxis(w, w, split.nx, split.stepX),
                     y = MakeFftSplitAxis(h, h, split.ny, split.stepY);
  const std::int64_t largest = static_cast<std::int64_t>(x.Largest()) * y.Largest();
  // Against the mask's 1 the whole entries reach C x 8192, C / 2 times the 128 x 128 of
  // centred pixels.
  const double whole = FftErrorBound(split.nx, split.ny, largest, kFftCentre) * channels / 2;
  return whole <= kFftMaxError ? 1 : 2;
}

bool ScanModesFftSplit(const ModeScanInput& in, FftSplit split,
                       std::vector<MatchCandidate>& candidates, std::int32_t squareParts,
                       FftSplit sums, FftSplit squares) {
  if (std::isnan(in.threshold) && in.best == nullptr) return true;
  const std::int32_t w = in.templ.width, h = in.templ.height, C = in.templ.channels;
  if (sums.nx == 0) sums = split;
  if (squares.nx == 0) squares = sums;
  const bool sharedSums = in.templ.mask != nullptr && SameFftSplit(sums, split);
  if (squareParts != 1 && squareParts != 2) squareParts = FftSplitSquareParts(w, h, squares, C);
  const int team = TeamSize(in.threads);
  const bool masked = in.templ.mask != nullptr;
  // Groups as the grey split's: with a mask, 3 + 2 accumulators of 64 MB at most (colour).
  const std::int32_t accumulators = masked ? C + 2 : 1;
  const FftSplitPlan p = MakeFftSplitPlan(in.planes[0].width, in.planes[0].height, w, h, split);
  Shared s;
  ModePlan plan;
  std::vector<Pass> cross;
  try {
    plan = MakeModePlan(in, false);
    cross = CrossPasses(in, sharedSums);
    if (masked) {
      // The planes' sums where they do not share the cross terms' transforms, and the squares';
      // on one split, every pass's tile pairs of a phase in one step.
      if (!sharedSums) {
        s.own.emplace_back();
        s.own.back().split = sums, s.own.back().passes = PlaneSumsPasses(in);
      }
      if (s.own.empty() || !SameFftSplit(squares, sums)) {
        s.own.emplace_back();
        s.own.back().split = squares;
      }
      for (const Pass& pass : SquaresPasses(in, squareParts)) s.own.back().passes.push_back(pass);
    }
  } catch (...) {
    return false;
  }
  if (!Prepare(in, p, sharedSums, accumulators, s)) return false;
  s.squaresOffset =
      squareParts == 1 ? FftSplitWholeOffset(C) : 128 * kFftSplitHighOffset + kFftSplitLowOffset;
  const std::int32_t groups = p.x.groups * p.y.groups;
  // Each step is one team call, so a step's items all end before the next starts.
  TeamSlots<ThreadScratch> slots;
  if (!slots.Open(team)) return false;
  auto step = [&](std::int32_t items, auto work) {
    slots.Run(
        items, [&] { return ThreadScratch(plan); },
        [&](std::int32_t k, std::int32_t, ThreadScratch& scratch, BestPlacement& best) {
          work(k, scratch, best);
        });
  };
  const Walk crossWalk{&p, &s.shape, s.spectra, s.locks.get(), in.planes};
  const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(s.acc[0].size());
  std::size_t next = 0;  // the first phase of the current group
  for (std::int32_t g = 0; g < groups; ++g) {
    const std::int32_t chunks = static_cast<std::int32_t>((size + 4095) / 4096);
    step(chunks * accumulators, [&](std::int32_t k, ThreadScratch&, BestPlacement&) {
      std::vector<std::int64_t>& a = s.acc[static_cast<std::size_t>(k / chunks)];
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(k % chunks) * 4096;
      std::fill(a.begin() + i, a.begin() + std::min<std::ptrdiff_t>(i + 4096, size), 0);
    });
    try {
      HoldCrossSpectra(p, sharedSums, s);
    } catch (...) {
      slots.Close(nullptr);
      return false;
    }
    const std::size_t firstPhase = next;
    for (const Pass& pass : cross) {
      for (next = firstPhase; next < s.phases.size() && s.phases[next].group == g; ++next) {
        const FftSplitPhase& ph = s.phases[next];
        const std::int32_t count = (ph.i.end - ph.i.begin) * (ph.j.end - ph.j.begin);
        step(count * pass.images, [&](std::int32_t k, ThreadScratch& t, BestPlacement&) {
          MakeSpectrum(in, p, ph, s.shape, pass.image[k / count], k % count, t.Fft(s.shape),
                       s.spectra[k / count]);
        });
        step(static_cast<std::int32_t>(ph.items.size()), [&](std::int32_t k, ThreadScratch& t,
                                                             BestPlacement&) {
          RunPair(crossWalk, C, ph, pass, ph.items[static_cast<std::size_t>(k)], s, t.Fft(s.shape));
        });
      }
    }
    for (OwnSums& own : s.own) {
      // The group's placements on the sums' split, their tiles cut from the group's corner.
      FftSplitPlan q;
      std::vector<FftSplitPhase> phases;
      ImageView planes[kMaxChannels];
      try {
        q = SumsPlanOf(p, g, w, h, own.split);
        phases = MakeFftSplitPhases(q);
        const std::size_t blocks = static_cast<std::size_t>(q.x.groupBlocks * q.y.groupBlocks);
        if (blocks > own.lockCount) own.locks.reset(new std::mutex[blocks]), own.lockCount = blocks;
        HoldSumsSpectra(q, own, s);
      } catch (...) {
        slots.Close(nullptr);
        return false;
      }
      const FftSplitGroup grp = FftSplitGroupAt(p, g);
      for (std::int32_t c = 0; c < C; ++c)
        planes[c] = in.planes[c].Crop(grp.kx.begin * p.x.step, grp.ky.begin * p.y.step,
                                      q.x.placements + w - 1, q.y.placements + h - 1);
      const Walk walk{&q, &own.shape, &own.spectra, own.locks.get(), planes};
      const SubImage mask{in.templ.mask, 0, 0, 1};
      for (const FftSplitPhase& ph : phases) {
        if (ph.i.begin != own.i.begin || ph.i.end != own.i.end || ph.j.begin != own.j.begin ||
            ph.j.end != own.j.end) {
          step((ph.i.end - ph.i.begin) * (ph.j.end - ph.j.begin),
               [&](std::int32_t k, ThreadScratch& t, BestPlacement&) {
                 MakeSpectrum(in, q, ph, own.shape, mask, k, t.Fft(own.shape), own.spectra);
               });
          own.i = ph.i, own.j = ph.j;
        }
        const std::int32_t items = static_cast<std::int32_t>(ph.items.size());
        step(items * static_cast<std::int32_t>(own.passes.size()),
             [&](std::int32_t k, ThreadScratch& t, BestPlacement&) {
               RunPair(walk, C, ph, own.passes[static_cast<std::size_t>(k / items)],
                       ph.items[static_cast<std::size_t>(k % items)], s, t.Fft(own.shape));
             });
      }
    }
    step(s.scoreItems, [&](std::int32_t item, ThreadScratch& t, BestPlacement& best) {
      ScoreRows(in, plan, p, g, item, s, t, in.best != nullptr ? &best : nullptr);
    });
  }
  if (!slots.Close(in.best)) return false;
  // Each list holds runs of columns, each in increasing y then x: every row of groups is sorted.
  return AppendFftSplitFinds(p, s.found, s.scoreItems, true, candidates);
}

}  // namespace imgseek
