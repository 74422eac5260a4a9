/*
 * Turns exact integer correlation into spectrum products: pixels are loaded as doubles,
 * transformed on both axes, multiplied by a prepared template spectrum and taken back.
 * MakeFftCorrelator runs once per template; afterwards a forward call, MultiplyTileSpectrum and
 * InverseTilePair run in that order for a tile pair. The steps hand data over through the
 * workspace, whose re and im serve as both input pixels and final output, so results must be read
 * before the next forward call. Results stay real-valued approximations; rounding is left to the
 * caller, with FftErrorBound telling whether it is exact.
 */
#include "match/fft/fft_correlation.h"

#include <algorithm>
#include <cmath>

#include "match/fft/double_pairs.h"

namespace imgseek {
namespace {

constexpr double kUnit = 1.1102230246251565e-16;  // 2^-53

// value(x, y) of the nx-wide window at (x0, y0) into `out` (nx x ny), zero beyond the image.
template <class Value>
void LoadTileOf(std::int32_t width, std::int32_t height, std::int32_t x0, std::int32_t y0,
                std::int32_t nx, std::int32_t ny, std::ptrdiff_t stride, Value value, double* out) {
  // Clamped on both sides: with width 100 and nx 16, x0 = 90 copies 10 columns and zeroes 6, while
  // x0 = 120 gives -20, hence 0 copied.
  const std::int32_t columns = std::max(0, std::min(nx, width - x0));
  for (std::int32_t r = 0; r < ny; ++r) {
    double* row = out + r * stride;
    std::int32_t c = 0;
    if (y0 + r < height)
      for (; c < columns; ++c) row[c] = value(x0 + c, y0 + r);
    // A row below the image leaves c at 0, so the whole row is cleared. The fill ends at nx,
    // leaving the stride's padding untouched.
    std::fill(row + c, row + nx, 0.0);
  }
}

// Pixels of the nx-wide window at (x0, y0) into `out` (nx x ny), zero beyond the image.
void LoadTile(const ImageView& source, std::int32_t x0, std::int32_t y0, std::int32_t nx,
              std::int32_t ny, std::ptrdiff_t stride, double* out) {
  LoadTileOf(
      source.width, source.height, x0, y0, nx, ny, stride,
      [&](std::int32_t x, std::int32_t y) { return static_cast<double>(source.Row(y)[x]); }, out);
}

// Bounds come from planes[0] alone, so the other planes must be at least as large.
void LoadSquaresTile(const ImageView* planes, std::int32_t channels, std::int32_t x0,
                     std::int32_t y0, std::int32_t nx, std::int32_t ny, std::ptrdiff_t stride,
                     double* out) {
  LoadTileOf(
      planes[0].width, planes[0].height, x0, y0, nx, ny, stride,
      [&](std::int32_t x, std::int32_t y) {
        std::int32_t q = 0;
        for (std::int32_t c = 0; c < channels; ++c) {
          const std::int32_t v = planes[c].Row(y)[x];
          q += v * v;
        }
        return static_cast<double>(q);
      },
      out);
}

// Both axes forward, from ws.re / ws.im into ws.transposed*.
void ForwardBoth(const FftCorrelator& c, FftWorkspace& ws) {
  FftForward2d(ws.re.data(), ws.im.data(), c.stride, c.nx, c.ny, c.alongRows, c.alongColumns,
               ws.transposedRe.data(), ws.transposedIm.data(), c.transposedStride);
}

}  // namespace

double FftErrorBound(std::int32_t nx, std::int32_t ny, std::int64_t templatePixels,
                     double largestMagnitude) {
  const double m = static_cast<double>(nx) * ny, n = static_cast<double>(templatePixels);
  const double stages = std::log2(m);
  const double mu = 4 * kUnit, g4 = 4 * kUnit / (1 - 4 * kUnit);
  const double e = stages * (mu + g4 * (std::sqrt(2.0) + mu));
  // For nx = ny = 1024 and 4,096 template pixels, e is about 2.14e-14 and the bound about 0.164,
  // under kFftMaxError; magnitude 128 would lower it to about 0.041.
  const double terms =
      e * (2 * n * std::sqrt(2 * m) + m * std::sqrt(2 * n)) + 3 * kUnit * n * std::sqrt(2 * m);
  return 1.1 * largestMagnitude * largestMagnitude * terms;
}

void MakeFftCorrelator(const std::uint8_t* templatePixels, std::int32_t w, std::int32_t h,
                       std::int32_t nx, std::int32_t ny, FftCorrelator& out) {
  out.nx = nx, out.ny = ny, out.w = w, out.h = h;
  out.stride = nx + kFftRowPadding, out.transposedStride = ny + kFftRowPadding;
  out.alongRows = MakeFftTwiddles(ny);
  out.alongColumns = MakeFftTwiddles(nx);
  // The workspace sizes itself from nx, ny and both strides, so those must be set first.
  FftWorkspace ws(out);
  std::fill(ws.re.begin(), ws.re.end(), 0.0);
  std::fill(ws.im.begin(), ws.im.end(), 0.0);
  for (std::int32_t r = 0; r < h; ++r)
    for (std::int32_t c = 0; c < w; ++c)
      ws.re[static_cast<std::size_t>(r * out.stride + c)] =
          templatePixels[static_cast<std::size_t>(r) * w + c];
  ForwardBoth(out, ws);
  // Dividing by the power of two nx ny is exact.
  const double scale = 1.0 / (static_cast<double>(nx) * ny);
  out.re.resize(ws.transposedRe.size());
  out.im.resize(ws.transposedRe.size());
  for (std::size_t i = 0; i < out.re.size(); ++i) {
    out.re[i] = ws.transposedRe[i] * scale;
    // The conjugate makes the product a correlation instead of a convolution. Scaling here spares
    // the inverse a pass of its own.
    out.im[i] = -ws.transposedIm[i] * scale;
  }
}

FftWorkspace::FftWorkspace(const FftCorrelator& c) {
  const std::size_t size = static_cast<std::size_t>(c.ny * c.stride);
  const std::size_t transposedSize = static_cast<std::size_t>(c.nx * c.transposedStride);
  re.resize(size), im.resize(size);
  transposedRe.resize(transposedSize), transposedIm.resize(transposedSize);
}

void ForwardTilePair(const FftCorrelator& c, const ImageView& source, FftTile a, const FftTile* b,
                     FftWorkspace& ws) {
  LoadTile(source, a.x0, a.y0, c.nx, c.ny, c.stride, ws.re.data());
  // An earlier inverse leaves its output in ws.im, so a lone tile needs it cleared.
  if (b) LoadTile(source, b->x0, b->y0, c.nx, c.ny, c.stride, ws.im.data());
  else std::fill(ws.im.begin(), ws.im.end(), 0.0);
  ForwardBoth(c, ws);
}

void ForwardTilePairSquares(const FftCorrelator& c, const ImageView* planes, std::int32_t channels,
                            FftTile a, const FftTile* b, FftWorkspace& ws) {
  LoadSquaresTile(planes, channels, a.x0, a.y0, c.nx, c.ny, c.stride, ws.re.data());
  if (b) LoadSquaresTile(planes, channels, b->x0, b->y0, c.nx, c.ny, c.stride, ws.im.data());
  else std::fill(ws.im.begin(), ws.im.end(), 0.0);
  ForwardBoth(c, ws);
}

void MultiplyTileSpectrum(const FftCorrelator& c, FftWorkspace& ws, double* re, double* im,
                          bool add) {
  // Two entries a step (the padding holds zeros).
  const double* xr = ws.transposedRe.data();
  const double* xi = ws.transposedIm.data();
  const std::size_t size = ws.transposedRe.size();
  // Stepping by two needs an even size, which holds for even ny since the padding is 8.
  for (std::size_t i = 0; i < size; i += 2) {
    const DoublePair ar = LoadPair(xr + i), ai = LoadPair(xi + i);
    const DoublePair sr = LoadPair(c.re.data() + i), si = LoadPair(c.im.data() + i);
    DoublePair pr = SubPair(MulPair(ar, sr), MulPair(ai, si));
    DoublePair pi = AddPair(MulPair(ar, si), MulPair(ai, sr));
    // Both products are complete before anything is stored, which permits re and im to be the
    // workspace's own spectrum. With add they must be separate arrays, or the input spectrum would
    // be added to the result.
    if (add) pr = AddPair(LoadPair(re + i), pr), pi = AddPair(LoadPair(im + i), pi);
    StorePair(re + i, pr);
    StorePair(im + i, pi);
  }
}

void InverseTilePair(const FftCorrelator& c, double* re, double* im, std::int32_t columns,
                     FftWorkspace& ws) {
  // The axes are undone in reverse order. This first pass needs all ny columns, because each
  // output row depends on every one of them.
  FftColumnsInverse(re, im, c.transposedStride, c.ny, c.alongColumns);
  c.alongRows.columns->transpose(re, c.transposedStride, c.nx, c.ny, ws.re.data(), c.stride);
  c.alongRows.columns->transpose(im, c.transposedStride, c.nx, c.ny, ws.im.data(), c.stride);
  // Only the first `columns` columns hold placements that are wanted.
  FftColumnsInverse(ws.re.data(), ws.im.data(), c.stride, std::min(columns, c.nx), c.alongRows);
}

}  // namespace imgseek
