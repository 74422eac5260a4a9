// Exact cross terms of sub-templates (pieces of a template too large for one transform) with
// tiles of the source, through the transforms of fft_transform.h, with the source tiles'
// spectra shared among sub-templates.
//
// Pixels enter less 128, so every entry is at most 128 in magnitude and the error bound is
// (128 / 255)^2 of FftErrorBound's for bytes: a 1024 x 512 tile then admits sub-templates of
// 178,212 pixels instead of 25,620. The exact cross term of bytes follows from the centred one:
// sum (s - 128)(t - 128) = D - 128 S - 128 T + 128^2 N (S, T the window's and the template's
// sums).
//
// A tile pair's spectrum is computed once (the source tiles in the real and imaginary parts)
// and then correlated with each sub-template spectrum in turn; each correlation is rounded to
// the exact integer and added to 64-bit accumulators.
#pragma once

#include <cstdint>
#include <vector>

#include "base/image.h"
#include "match/fft/fft_transform.h"

namespace imgseek {

// Pixels are stored less this: |p - 128| <= 128.
constexpr std::int32_t kFftCentre = 128;

// Transforms of nx x ny tiles (powers of two, 16 .. 1024) shared by every spectrum of a search.
struct FftSplitShape {
  std::int32_t nx = 0, ny = 0;
  std::ptrdiff_t stride = 0;            // of the ny x nx arrays: nx + kFftRowPadding
  std::ptrdiff_t transposedStride = 0;  // of the nx x ny arrays: ny + kFftRowPadding
  FftTwiddles alongRows, alongColumns;  // transforms of length ny and nx
};

FftSplitShape MakeFftSplitShape(std::int32_t nx, std::int32_t ny);

// conj(spectrum of the centred sub-template) / (nx ny), transposed as the tile spectra are.
struct FftSubSpectrum {
  std::vector<double> re, im;  // nx rows of transposedStride
};

// Transposed columns (rows of the tile) taken through the first inverse pass at once: a strip of
// nx x 32 entries (512 kB for nx = 1024) stays in the core's cache from the product to the
// transpose. The padding keeps its rows out of one cache set.
constexpr std::int32_t kFftSplitStripColumns = 32;
constexpr std::int32_t kFftSplitStripStride = kFftSplitStripColumns + 8;

// One thread's arrays: 2 (ny x stride + nx x transposedStride + nx x strip stride) doubles,
// 17.6 MB for tiles of 1024 x 512.
struct FftSplitWorkspace {
  std::vector<double> re, im;                  // tile layout: loads and correlations
  std::vector<double> spectrumRe, spectrumIm;  // the tile pair's spectrum, transposed
  std::vector<double> stripRe, stripIm;        // one strip of the product
  explicit FftSplitWorkspace(const FftSplitShape& s);
};

// The spectrum of pixels[r * stride + c] - centre for r < h, c < w (zero beyond), w <= nx,
// h <= ny: centred pixels, or (centre 0) a 0/1 mask, whose window sums of centred pixels or
// of summed squares (magnitudes of 128 and at most 128^2 against the mask's 1) keep within the
// bound of centred pixels. Throws std::bad_alloc when storage runs out; uses ws.re, ws.im and
// ws.spectrum*.
void MakeFftSubSpectrum(const FftSplitShape& s, const std::uint8_t* pixels, std::ptrdiff_t stride,
                        std::int32_t w, std::int32_t h, FftSplitWorkspace& ws, FftSubSpectrum& out,
                        std::int32_t centre = kFftCentre);

// The spectrum of the nx x ny windows at (ax, ay) (real parts) and (bx, by) (imaginary parts;
// zero when hasB is false) of centred pixels, into ws.spectrum*; pixels outside the source
// count as 0.
void ForwardFftSplitPair(const FftSplitShape& s, const ImageView& source, std::int32_t ax,
                         std::int32_t ay, bool hasB, std::int32_t bx, std::int32_t by,
                         FftSplitWorkspace& ws);

// Tiles of the squares summed over planes, q = sum over c of (p_c - 128)^2 (at most 3 x 128^2),
// in one of three forms that a 0/1 mask's correlation keeps within the bound of centred pixels:
// q - C x 8192 whole (magnitude C x 8192: within it for one plane, 1.5 times it for three), or
// in two parts, q = 128 high + low, as high - 192 (q >> 7 is at most 384) and low - 64 (q & 127).
enum class FftSplitSquares { kWhole, kHigh, kLow };

// What the entries of `part` are less, summed back: q - offset, (q >> 7) - 192, (q & 127) - 64.
constexpr std::int32_t kFftSplitHighOffset = 192, kFftSplitLowOffset = 64;
inline std::int32_t FftSplitWholeOffset(std::int32_t channels) { return channels * 8192; }

// ForwardFftSplitPair of the summed squares of `channels` planes (all of one size), as `part`.
void ForwardFftSplitSquaresPair(const FftSplitShape& s, const ImageView* planes,
                                std::int32_t channels, std::int32_t ax, std::int32_t ay, bool hasB,
                                std::int32_t bx, std::int32_t by, FftSplitWorkspace& ws,
                                FftSplitSquares part);

// The circular correlations of the pair with `sub` into ws.re and ws.im (tile layout), valid in
// columns 0 .. columns - 1 (columns <= nx). Where the sub-template does not wrap around the
// tile, each value is within FftErrorBound(nx, ny, pixels of sub, 128) of the centred cross
// term.
void CorrelateFftSplitPair(const FftSplitShape& s, const FftSubSpectrum& sub, std::int32_t columns,
                           FftSplitWorkspace& ws);

// acc[r * accStride + c] += scale x the integer nearest to values[r * s.stride + c], for r <
// rows and c < columns. Each value must lie within 0.25 of an integer of magnitude below 2^40.
void AddRoundedFftSplit(const FftSplitShape& s, const double* values, std::int32_t columns,
                        std::int32_t rows, std::int64_t* acc, std::ptrdiff_t accStride,
                        std::int64_t scale = 1);

}  // namespace imgseek
