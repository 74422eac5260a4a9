// Exact cross terms of a template with tiles of the source through double-precision 2D
// transforms: each tile's circular correlation with the zero-padded template, whose values at
// placements that do not wrap are the cross terms, within FftErrorBound of the integers.
//
// Two tiles are correlated at once: one in the real parts, one in the imaginary parts. The
// template is real, so correlation with it is linear over the complex numbers and keeps the
// two apart.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/fft/fft_transform.h"

namespace imgseek {

// Correlations are used only where FftErrorBound is at most this: rounding to the nearest
// integer then gives the exact cross term, with a margin of half of the bound's own slack.
constexpr double kFftMaxError = 0.25;

// An upper bound on |computed - exact| for every output of a correlation of 8-bit pixels on
// tiles of nx x ny (powers of two), templates of n pixels, two tiles at a time.
//
// With M = nx ny, L = log2 M and u = 2^-53, each 2D transform (L stages of butterflies, each
// with a factor within mu = 4u) errs by at most e = L (mu + g4 (sqrt 2 + mu)), g4 = 4u / (1 -
// 4u), relative to its result in the 2-norm (the radix-2 bound for the Cooley-Tukey transform,
// stage by stage). A tile pair has 2-norm at most 255 sqrt(2M) and 1-norm at most 255 sqrt 2 M;
// the template 2-norm 255 sqrt n and 1-norm 255 n. The error of the product of the spectra,
// taken back by the inverse (which scales 2-norms by 1 / sqrt M) plus the inverse's own
// error, is at most 255^2 (e (2 n sqrt(2M) + M sqrt(2n)) + 3u n sqrt(2M)), which bounds the
// largest error of any one output. 10% more covers the second-order terms.
//
// Every norm above is the largest magnitude of an entry (255) times a count, so for entries of
// at most `largestMagnitude` (128 for pixels less 128) the bound scales by its square.
double FftErrorBound(std::int32_t nx, std::int32_t ny, std::int64_t templatePixels,
                     double largestMagnitude = 255.0);

// Rows of the arrays are padded by this many entries: a stride of a power of two doubles would
// put every row of a column strip in the same cache set.
constexpr std::int32_t kFftRowPadding = 8;

// The template's spectrum on tiles of nx x ny, with what a tile pair needs.
struct FftCorrelator {
  std::int32_t nx = 0, ny = 0, w = 0, h = 0;
  std::ptrdiff_t stride = 0;            // of the ny x nx arrays: nx + kFftRowPadding
  std::ptrdiff_t transposedStride = 0;  // of the nx x ny arrays: ny + kFftRowPadding
  FftTwiddles alongRows, alongColumns;  // transforms of length ny and nx
  // conj(spectrum) / (nx ny), transposed: nx rows of ny entries (and padding), in the
  // transforms' order.
  std::vector<double> re, im;
};

// Throws std::bad_alloc when storage runs out. w <= nx, h <= ny.
void MakeFftCorrelator(const std::uint8_t* templatePixels, std::int32_t w, std::int32_t h,
                       std::int32_t nx, std::int32_t ny, FftCorrelator& out);

struct FftWorkspace {
  std::vector<double> re, im;                      // ny rows of c.stride
  std::vector<double> transposedRe, transposedIm;  // nx rows of c.transposedStride
  explicit FftWorkspace(const FftCorrelator& c);
};

struct FftTile {
  std::int32_t x0, y0;  // the tile's first placement
};

// A tile pair's correlation in three steps, so that several planes' correlations can be summed
// as spectra and taken back once (the colour search's cross term is the sum of its channels'),
// and several templates can share one forward transform (the scales of a search).
// The forward transform of tile `a` (real parts) and tile `b` (imaginary parts; none when b is
// null) of `source` into ws.transposed*; source pixels outside the image count as 0:
void ForwardTilePair(const FftCorrelator& c, const ImageView& source, FftTile a, const FftTile* b,
                     FftWorkspace& ws);
// The same for the sum over `channels` planes of the squares of their pixels (at most
// 3 x 65,025), the window sums of squares under a mask correlated with the 0/1 mask:
void ForwardTilePairSquares(const FftCorrelator& c, const ImageView* planes, std::int32_t channels,
                            FftTile a, const FftTile* b, FftWorkspace& ws);
// The product of that spectrum with c's template spectrum into (re, im) (nx rows of
// c.transposedStride; ws.transposed* themselves may be given), or added to them when `add`:
void MultiplyTileSpectrum(const FftCorrelator& c, FftWorkspace& ws, double* re, double* im,
                          bool add);
// The inverse transform of the product in (re, im), which it overwrites, into ws.re and ws.im.
// Afterwards ws.re[r * c.stride + c], for r <= ny - h and c < columns, is within the bound of
// the cross term of placement (a.x0 + c, a.y0 + r), and ws.im likewise for b. columns <=
// nx - w + 1:
void InverseTilePair(const FftCorrelator& c, double* re, double* im, std::int32_t columns,
                     FftWorkspace& ws);

}  // namespace imgseek
