#include "edges/edge_pipeline.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "base/parallel_for.h"
#include "base/thread_team.h"
#include "edges/edge_class.h"
#include "edges/edge_rows.h"
#include "edges/replicate_frame.h"
#include "edges/squared_thresholds.h"

namespace imgseek {
namespace {

// Per-thread rows, carved from one block allocated before the region.
struct StripeScratch {
  std::uint8_t* smoothed[3];  // ring of smoothed rows (only when smoothing)
  std::uint16_t* columnSums;  // SmoothRow scratch
  std::int32_t* squared[3];   // ring of squared-gradient rows
  std::int16_t* gx[2];        // gradients of the two latest rows
  std::int16_t* gy[2];
};

std::size_t Align64(std::size_t n) { return (n + 63) & ~std::size_t{63}; }

struct ScratchLayout {
  std::size_t smoothedRow, sumsRow, squaredRow, gradientRow, perThread;
  explicit ScratchLayout(std::size_t w)
      : smoothedRow(Align64(w)), sumsRow(Align64(2 * w)), squaredRow(Align64(4 * w)),
        gradientRow(Align64(2 * w)),
        perThread(3 * smoothedRow + sumsRow + 3 * squaredRow + 4 * gradientRow) {}
  StripeScratch Carve(std::uint8_t* base) const {
    StripeScratch s;
    for (int i = 0; i < 3; ++i, base += smoothedRow) s.smoothed[i] = base;
    s.columnSums = reinterpret_cast<std::uint16_t*>(base);
    base += sumsRow;
    for (int i = 0; i < 3; ++i, base += squaredRow)
      s.squared[i] = reinterpret_cast<std::int32_t*>(base);
    for (int i = 0; i < 2; ++i, base += gradientRow)
      s.gx[i] = reinterpret_cast<std::int16_t*>(base);
    for (int i = 0; i < 2; ++i, base += gradientRow)
      s.gy[i] = reinterpret_cast<std::int16_t*>(base);
    return s;
  }
};

// The neighbour offsets of the trace, east first, then clockwise.
void NeighbourOffsets(std::ptrdiff_t w, std::ptrdiff_t out[8]) {
  const std::ptrdiff_t o[8] = {1, w + 1, w, w - 1, -1, -w - 1, -w, -w + 1};
  std::copy(o, o + 8, out);
}

// Depth-first walk from the pixels on the stack over weak pixels whose index lies in
// [first, end). Columns 0 and W-1, rows 0 and H-1 and the row padding hold EdgeNone, so an
// interior pixel's neighbours never need a coordinate test. The set it marks does not depend on
// the order of the walk, which is what lets every stripe trace on its own.
void Walk(std::vector<std::int32_t>& stack, std::uint8_t* classes, std::uint8_t* edges,
          const std::ptrdiff_t offsets[8], std::ptrdiff_t first, std::ptrdiff_t end) {
  while (!stack.empty()) {
    const std::ptrdiff_t p = stack.back();
    stack.pop_back();
    for (int k = 0; k < 8; ++k) {
      const std::ptrdiff_t q = p + offsets[k];
      if (q < first || q >= end || classes[q] != EdgeWeak) continue;
      classes[q] = EdgeNone;
      edges[q] = 255;
      stack.push_back(static_cast<std::int32_t>(q));
    }
  }
}

struct Stripe {
  std::int32_t first, end;  // class rows [first, end), inside 1 ... H-2
};

// Rows 1 ... H-2 in contiguous blocks, the first (R mod T) one row longer.
Stripe StripeOf(std::int32_t height, int thread, int threads) {
  const std::int32_t rows = height - 2, q = rows / threads, r = rows % threads;
  const std::int32_t first = 1 + thread * q + std::min(thread, r);
  return {first, first + q + (thread < r ? 1 : 0)};
}

// Row y of the maps starts at Row(y): top-down or bottom-up rows of `stride` bytes.
struct RowLayout {
  std::size_t stride;
  std::int32_t height;
  bool bottomUp;
  std::size_t Row(std::int32_t y) const {
    return static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * stride;
  }
  // The index range of the rows [first, end), contiguous either way.
  void Span(Stripe s, std::ptrdiff_t& begin, std::ptrdiff_t& end) const {
    const std::ptrdiff_t st = static_cast<std::ptrdiff_t>(stride);
    begin = (bottomUp ? height - s.end : s.first) * st;
    end = (bottomUp ? height - s.first : s.end) * st;
  }
};

class StripeWorker {
 public:
  StripeWorker(const ImageView& input, bool smoothFirst, EdgeBorder border,
               const StripeScratch& scratch, const std::uint8_t* zeroBytes,
               const std::int32_t* zeroSquares)
      : in_(input), smooth_(smoothFirst), replicate_(border == EdgeBorder::Replicate), s_(scratch),
        zeroBytes_(zeroBytes), zeroSquares_(zeroSquares), w_(input.width), h_(input.height) {}

  // Classes and edges of rows [first, end), strong pixels onto seeds. Row y of both maps starts
  // at layout.Row(y); the bytes from W to the stride are set to 0.
  void Classify(Stripe stripe, SquaredThresholds t, const RowLayout& layout, std::uint8_t* classes,
                std::uint8_t* edges, std::vector<std::int32_t>& seeds) {
    const std::size_t w = static_cast<std::size_t>(w_);
    if (smooth_) {
      for (auto* row : s_.smoothed) std::memset(row, 0, w);  // the zero border's frame
      nextSmoothed_ = std::max(0, stripe.first - 2);
    }
    for (auto* row : s_.squared) std::memset(row, 0, 4 * w);  // the zero border's columns 0 and W-1
    const std::int32_t* squares[3] = {};
    for (std::int32_t r = stripe.first - 1; r <= stripe.end; ++r) {
      if (!replicate_ && (r == 0 || r == h_ - 1)) {
        squares[r % 3] = zeroSquares_;
      } else {
        // Each call may compute one more row into the ring of three; r-2 is the only row it
        // overwrites, so the three pointers stay valid together.
        const std::uint8_t* up = Smoothed(r - 1);
        const std::uint8_t* centre = Smoothed(r);
        const std::uint8_t* down = Smoothed(r + 1);
        kernels_.gradient(up, centre, down, w_, s_.gx[r % 2], s_.gy[r % 2], s_.squared[r % 3]);
        if (replicate_)
          GradientRingColumnsClamped(up, centre, down, w_, s_.gx[r % 2], s_.gy[r % 2],
                                     s_.squared[r % 3]);
        squares[r % 3] = s_.squared[r % 3];
      }
      const std::int32_t y = r - 1;
      if (y < stripe.first) continue;
      const std::size_t at = layout.Row(y);
      kernels_.classify(s_.gx[y % 2], s_.gy[y % 2], squares[(y + 2) % 3], squares[y % 3],
                        squares[r % 3], w_, t, classes + at, edges + at,
                        static_cast<std::int32_t>(at), seeds);
      if (layout.stride > w) {
        std::memset(classes + at + w, 0, layout.stride - w);
        std::memset(edges + at + w, 0, layout.stride - w);
      }
    }
  }

 private:
  // Smoothed row j, computed in order into the ring. With the zero border the two-pixel frame
  // rows are zero (and j stays in 0 ... H-1); with the replicated one every row is smoothed from
  // clamped rows and columns, and j = -1 and H stand for rows 0 and H-1.
  const std::uint8_t* Smoothed(std::int32_t j) {
    if (replicate_) j = ClampIndex(j, h_);
    if (!smooth_) return in_.Row(j);
    if (!replicate_ && (j < 2 || j > h_ - 3)) return zeroBytes_;
    for (; nextSmoothed_ <= j; ++nextSmoothed_) {
      const std::int32_t k = nextSmoothed_;
      if (!replicate_ && (k < 2 || k > h_ - 3)) continue;
      const std::uint8_t* rows[5];
      for (int i = 0; i < 5; ++i)
        rows[i] = in_.Row(replicate_ ? ClampIndex(k - 2 + i, h_) : k - 2 + i);
      kernels_.smooth(rows, w_, s_.columnSums, s_.smoothed[k % 3]);
      if (replicate_) SmoothFrameColumnsClamped(rows, w_, s_.smoothed[k % 3]);
    }
    return s_.smoothed[j % 3];
  }

  const EdgeRowKernels& kernels_ = ActiveEdgeRows();
  const ImageView in_;
  bool smooth_;
  bool replicate_;
  StripeScratch s_;
  const std::uint8_t* zeroBytes_;
  const std::int32_t* zeroSquares_;
  std::int32_t w_, h_;
  std::int32_t nextSmoothed_ = 0;
};

}  // namespace

void RunEdgePipeline(const ImageView& input, bool smoothFirst, const EdgeTarget& target, double low,
                     double high, EdgeBorder border, int threads) {
  const std::int32_t width = input.width, height = input.height;
  const std::size_t w = static_cast<std::size_t>(width);
  const RowLayout layout{target.stride, height, target.bottomUp};
  const std::size_t n = target.stride * static_cast<std::size_t>(height);
  std::uint8_t* edges = target.pixels;
  if (width < 3 || height < 3) {  // no interior: no edge
    if (n > 0) std::memset(edges, 0, n);
    return;
  }

  const SquaredThresholds thresholds = MapThresholds(low, high);
  // A thread costs a wake-up of some microseconds, milliseconds on a loaded machine: give each
  // at least 32K pixels (about 15 microseconds of work) and one row.
  const std::size_t byPixels =
      std::max<std::size_t>(1, w * static_cast<std::size_t>(height) / 32768);
  const int wanted = TeamSize(threads);
  const int teamSize = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(wanted), byPixels, static_cast<std::size_t>(height - 2)}));
  const ScratchLayout scratchLayout(w);
  std::vector<std::uint8_t> scratch(scratchLayout.perThread * static_cast<std::size_t>(teamSize) +
                                    64);
  std::vector<std::uint8_t> zeroBytes(w);
  std::vector<std::int32_t> zeroSquares(w);
  std::unique_ptr<std::uint8_t[]> classStore(new std::uint8_t[n]);  // every entry is written below
  std::uint8_t* classes = classStore.get();
  // Two stripes a thread: a thread that the scheduler takes off its processor on a loaded
  // machine holds up half as much of the map, as the others take the stripes it has not begun.
  const int stripeCount = static_cast<int>(std::min<std::size_t>(
      {static_cast<std::size_t>(teamSize) * 2, byPixels, static_cast<std::size_t>(height - 2)}));
  std::vector<Stripe> stripes(static_cast<std::size_t>(stripeCount), Stripe{0, 0});
  // The edges on each stripe's first and last rows once it is walked (2t and 2t + 1), where the
  // row borders another stripe: where the walk goes on across the stripes' borders.
  std::vector<std::vector<std::int32_t>> rims(2 * static_cast<std::size_t>(stripeCount));
  std::ptrdiff_t offsets[8];
  NeighbourOffsets(static_cast<std::ptrdiff_t>(target.stride), offsets);
  std::uint8_t* scratchBase = reinterpret_cast<std::uint8_t*>(
      (reinterpret_cast<std::uintptr_t>(scratch.data()) + 63) & ~std::uintptr_t{63});
  std::atomic<int> failed{0};

  // One stripe an item; a thread's scratch (by its slot) serves each stripe it takes in turn.
  // No exception leaves an item.
  auto runStripe = [&](std::int32_t t, std::int32_t slot) {
    const Stripe stripe = StripeOf(height, t, stripeCount);
    stripes[static_cast<std::size_t>(t)] = stripe;
    bool ok = true;
    try {
      if (stripe.first < stripe.end) {
        for (std::int32_t y : {0, height - 1}) {  // the outer rows: by the stripe beside them
          if (y != (y == 0 ? stripe.first - 1 : stripe.end)) continue;
          std::memset(classes + layout.Row(y), 0, target.stride);
          std::memset(edges + layout.Row(y), 0, target.stride);
        }
        std::vector<std::int32_t> stack;
        stack.reserve(4096);
        StripeWorker worker(input, smoothFirst, border,
                            scratchLayout.Carve(scratchBase + scratchLayout.perThread * slot),
                            zeroBytes.data(), zeroSquares.data());
        worker.Classify(stripe, thresholds, layout, classes, edges, stack);
        std::ptrdiff_t begin, end;
        layout.Span(stripe, begin, end);
        Walk(stack, classes, edges, offsets, begin, end);
        for (std::int32_t side = 0; side < 2; ++side) {
          if (side == 0 ? t == 0 : t + 1 == stripeCount)
            continue;  // the interior's first or last row
          const std::size_t at = layout.Row(side == 0 ? stripe.first : stripe.end - 1);
          std::vector<std::int32_t>& rim = rims[2 * static_cast<std::size_t>(t) + side];
          for (std::int32_t x = 1; x < width - 1; ++x)
            if (edges[at + x] == 255) rim.push_back(static_cast<std::int32_t>(at + x));
        }
      }
    } catch (...) {
      ok = false;
    }
    if (!ok) failed.store(1, std::memory_order_relaxed);
  };
  ParallelFor(stripeCount, teamSize, runStripe);
  if (failed.load() != 0) throw std::bad_alloc();

  // Each stripe is closed in itself; only pixels on its first and last rows can still reach a
  // weak pixel of a neighbouring stripe. Walk on from those, now over the whole interior. No
  // stripe is empty (there are no more stripes than rows), so the row after a border is the
  // next stripe's first.
  std::vector<std::int32_t> stack;
  for (std::size_t i = 0; i + 1 < stripes.size(); ++i) {
    const std::int32_t border = stripes[i].end;
    if (stripes[i].first >= border || border >= height - 1) continue;
    for (const std::vector<std::int32_t>* rim : {&rims[2 * i + 1], &rims[2 * i + 2]})
      stack.insert(stack.end(), rim->begin(), rim->end());
  }
  Walk(stack, classes, edges, offsets, 0, static_cast<std::ptrdiff_t>(n));
}

}  // namespace imgseek
