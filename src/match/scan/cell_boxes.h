// The box sums that the bound over cells (kernels/cell_bound.h) reads for a tile of the direct
// scan: for each source row r below the tile's top and column c, the sum and the sum of
// squares of the cw x ch pixels from (c, r), with the entries the bound reads formed from them.
// Kept in rings as the placement rows go down, so that a tile's boxes stay near the core: a row
// of boxes is formed from the row above it and two rows of single-row sums, each once.
// Exact in 32 bits: a box holds at most kMaxCellPixels pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "match/kernels/cell_bound.h"
#include "match/kernels/correlation_rows.h"

namespace imgseek {

class CellBoxRing {
 public:
  // Room for tiles of up to `placements` placement columns (a multiple of kBlockOutputs).
  // Throws std::bad_alloc.
  void Resize(const CellBound& c, std::int32_t placements, std::int32_t w) {
    c_ = &c;
    stride_ = placements + static_cast<std::ptrdiff_t>(c.gx - 1) * c.cw + kBlockOutputs;
    boxRows_ = (c.gy - 1) * c.ch + 2;  // what two placement rows read
    lineRows_ = c.ch + 1;              // single-row sums from the row leaving to the one entering
    const std::size_t boxes = static_cast<std::size_t>(boxRows_) * stride_;
    const std::size_t lines = static_cast<std::size_t>(lineRows_) * stride_;
    sums_.assign(boxes, 0), squares_.assign(boxes, 0);
    sumsF_.assign(boxes, 0.0f), energies_.assign(boxes, 0.0f);
    lineSums_.assign(lines, 0), lineSquares_.assign(lines, 0);
    totals_.resize(static_cast<std::size_t>(stride_) + w + 1);
    squareTotals_.resize(totals_.size());
  }

  // A tile from source row `top` on, its placements' cells reading `columns` box columns.
  void Start(const std::uint8_t* top, std::ptrdiff_t stride, std::int32_t tileColumns) {
    top_ = top, sourceStride_ = stride;
    columns_ = tileColumns + (c_->gx - 1) * c_->cw;
    std::int32_t* sums = Row(sums_, 0);
    std::int32_t* squares = Row(squares_, 0);
    std::fill_n(sums, columns_, 0), std::fill_n(squares, columns_, 0);
    for (std::int32_t r = 0; r < c_->ch; ++r) {
      Line(r);
      const std::int32_t* ls = Row(lineSums_, r % lineRows_);
      const std::int32_t* lq = Row(lineSquares_, r % lineRows_);
      for (std::int32_t x = 0; x < columns_; ++x) sums[x] += ls[x], squares[x] += lq[x];
    }
    Entries(0);
    done_ = 1;
  }

  // Forms the boxes down to row `last` (below the tile's top); rows more than boxRows - 1 above
  // it are overwritten.
  void Through(std::int32_t last) {
    for (; done_ <= last; ++done_) {
      const std::int32_t r = done_;
      Line(r + c_->ch - 1);
      Slide(Row(sums_, (r - 1) % boxRows_), Row(lineSums_, (r + c_->ch - 1) % lineRows_),
            Row(lineSums_, (r - 1) % lineRows_), columns_, Row(sums_, r % boxRows_));
      Slide(Row(squares_, (r - 1) % boxRows_), Row(lineSquares_, (r + c_->ch - 1) % lineRows_),
            Row(lineSquares_, (r - 1) % lineRows_), columns_, Row(squares_, r % boxRows_));
      Entries(r);
    }
  }

  // The rows that placement row yi reads (formed by Through(yi + (gy - 1) ch)).
  void RowsOf(std::int32_t yi, CellRows& rows) const {
    for (std::int32_t j = 0; j < c_->gy; ++j) {
      const std::ptrdiff_t o = static_cast<std::ptrdiff_t>((yi + j * c_->ch) % boxRows_) * stride_;
      rows.sums[j] = sums_.data() + o;
      rows.squares[j] = squares_.data() + o;
      rows.sumsF[j] = sumsF_.data() + o;
      rows.energies[j] = energies_.data() + o;
    }
  }

 private:
  template <class T>
  T* Row(std::vector<T>& v, std::int32_t slot) {
    return v.data() + static_cast<std::ptrdiff_t>(slot) * stride_;
  }

  // Source row r's sums over cw columns.
  void Line(std::int32_t r) {
    RowSums(top_ + static_cast<std::ptrdiff_t>(r) * sourceStride_, c_->cw, columns_, totals_.data(),
            squareTotals_.data(), Row(lineSums_, r % lineRows_), Row(lineSquares_, r % lineRows_));
  }

  // A row's sums over cw columns (and of squares) as differences of running totals (modulo
  // 2^32: exact, as each sum is below 2^31).
  __attribute__((noinline)) static void RowSums(const std::uint8_t* __restrict row, std::int32_t cw,
                                                std::int32_t columns,
                                                std::uint32_t* __restrict totals,
                                                std::uint32_t* __restrict squareTotals,
                                                std::int32_t* __restrict sums,
                                                std::int32_t* __restrict squares) {
    std::uint32_t t = 0, q = 0;
    totals[0] = 0, squareTotals[0] = 0;
    for (std::int32_t x = 0; x < columns + cw - 1; ++x) {
      const std::uint32_t p = row[x];
      t += p, q += p * p;
      totals[x + 1] = t, squareTotals[x + 1] = q;
    }
    for (std::int32_t x = 0; x < columns; ++x) {
      sums[x] = static_cast<std::int32_t>(totals[x + cw] - totals[x]);
      squares[x] = static_cast<std::int32_t>(squareTotals[x + cw] - squareTotals[x]);
    }
  }

  // out = above + in - leaving, entry by entry (modulo 2^32).
  __attribute__((noinline)) static void Slide(const std::int32_t* __restrict above,
                                              const std::int32_t* __restrict in,
                                              const std::int32_t* __restrict leaving,
                                              std::int32_t columns, std::int32_t* __restrict out) {
    for (std::int32_t x = 0; x < columns; ++x)
      out[x] = static_cast<std::int32_t>(static_cast<std::uint32_t>(above[x]) +
                                         static_cast<std::uint32_t>(in[x]) -
                                         static_cast<std::uint32_t>(leaving[x]));
  }

  // The entries the bound reads for each box: S_b as a float (exact: at most 65,280) and n R_b =
  // n Q_b - S_b^2 as a float (one rounding, below 2^-24 relatively); S_b and Q_b stay as
  // integers for a template with a rest. Formed once a box, which gx gy placements read as
  // different cells.
  __attribute__((noinline)) static void BoxEntries(const std::int32_t* __restrict sums,
                                                   const std::int32_t* __restrict squares,
                                                   std::int32_t n, std::int32_t count,
                                                   float* __restrict sumsF,
                                                   float* __restrict energies) {
    const std::uint32_t un = static_cast<std::uint32_t>(n);
    for (std::int32_t x = 0; x < count; ++x) {
      const std::uint32_t s = static_cast<std::uint32_t>(sums[x]);
      const std::int32_t r =
          static_cast<std::int32_t>(un * static_cast<std::uint32_t>(squares[x]) - s * s);
      sumsF[x] = static_cast<float>(sums[x]);
      energies[x] = static_cast<float>(r);
    }
  }

  void Entries(std::int32_t r) {
    const std::int32_t slot = r % boxRows_;
    BoxEntries(Row(sums_, slot), Row(squares_, slot), c_->n, columns_, Row(sumsF_, slot),
               Row(energies_, slot));
  }

  const CellBound* c_ = nullptr;
  std::ptrdiff_t stride_ = 0, sourceStride_ = 0;
  std::int32_t boxRows_ = 0, lineRows_ = 0, columns_ = 0, done_ = 0;
  const std::uint8_t* top_ = nullptr;
  std::vector<std::int32_t> sums_, squares_, lineSums_, lineSquares_;
  std::vector<float> sumsF_, energies_;
  std::vector<std::uint32_t> totals_, squareTotals_;
};

}  // namespace imgseek
