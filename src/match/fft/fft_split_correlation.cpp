#include "match/fft/fft_split_correlation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "match/fft/double_pairs.h"
#include "match/fft/fft_correlation.h"

namespace imgseek {
namespace {

// The planes of a colour search at most.
constexpr std::int32_t kMaxSquarePlanes = 3;

// entry(p) of the pixels p of the w x h window at (x0, y0) of `source` into `out` (ny rows of
// `stride`, nx used), zero beyond the source and beyond w x h.
template <class Entry>
void LoadEntries(const ImageView& source, std::int32_t x0, std::int32_t y0, std::int32_t w,
                 std::int32_t h, std::int32_t nx, std::int32_t ny, std::ptrdiff_t stride,
                 Entry entry, double* out) {
  const std::int32_t width = std::max(0, std::min(w, source.width - x0));
  for (std::int32_t r = 0; r < ny; ++r) {
    double* row = out + r * stride;
    std::int32_t c = 0;
    if (r < h && y0 + r < source.height && width > 0) {
      const std::uint8_t* p = source.Row(y0 + r) + x0;
      for (; c < width; ++c) row[c] = entry(p[c]);
    }
    std::fill(row + c, row + nx, 0.0);
  }
}

void LoadSource(const ImageView& source, std::int32_t x0, std::int32_t y0, const FftSplitShape& s,
                double* out) {
  LoadEntries(
      source, x0, y0, s.nx, s.ny, s.nx, s.ny, s.stride,
      [](std::uint8_t p) { return static_cast<double>(p - kFftCentre); }, out);
}

// The summed squares of the pixels of the nx x ny window at (x0, y0) of `planes`, as `part`,
// into `out` (ny rows of s.stride), zero beyond the source.
void LoadSquares(const ImageView* planes, std::int32_t channels, std::int32_t x0, std::int32_t y0,
                 const FftSplitShape& s, FftSplitSquares part, double* out) {
  const ImageView& first = planes[0];
  const std::int32_t width = std::max(0, std::min(s.nx, first.width - x0));
  const std::int32_t whole = FftSplitWholeOffset(channels);
  for (std::int32_t r = 0; r < s.ny; ++r) {
    double* row = out + r * s.stride;
    std::int32_t c = 0;
    if (y0 + r < first.height && width > 0) {
      const std::uint8_t* p[kMaxSquarePlanes];
      for (std::int32_t k = 0; k < channels; ++k) p[k] = planes[k].Row(y0 + r) + x0;
      for (; c < width; ++c) {
        std::int32_t q = 0;
        for (std::int32_t k = 0; k < channels; ++k) {
          const std::int32_t d = p[k][c] - kFftCentre;
          q += d * d;
        }
        const std::int32_t v = part == FftSplitSquares::kWhole  ? q - whole
                               : part == FftSplitSquares::kHigh ? (q >> 7) - kFftSplitHighOffset
                                                                : (q & 127) - kFftSplitLowOffset;
        row[c] = static_cast<double>(v);
      }
    }
    std::fill(row + c, row + s.nx, 0.0);
  }
}

// Both axes forward, from ws.re / ws.im into ws.spectrumRe / ws.spectrumIm.
void Forward(const FftSplitShape& s, FftSplitWorkspace& ws) {
  FftForward2d(ws.re.data(), ws.im.data(), s.stride, s.nx, s.ny, s.alongRows, s.alongColumns,
               ws.spectrumRe.data(), ws.spectrumIm.data(), s.transposedStride);
}

}  // namespace

FftSplitShape MakeFftSplitShape(std::int32_t nx, std::int32_t ny) {
  FftSplitShape s;
  s.nx = nx, s.ny = ny;
  s.stride = nx + kFftRowPadding, s.transposedStride = ny + kFftRowPadding;
  s.alongRows = MakeFftTwiddles(ny);
  s.alongColumns = MakeFftTwiddles(nx);
  return s;
}

FftSplitWorkspace::FftSplitWorkspace(const FftSplitShape& s) {
  const std::size_t tile = static_cast<std::size_t>(s.ny) * s.stride;
  const std::size_t transposed = static_cast<std::size_t>(s.nx) * s.transposedStride;
  const std::size_t strip = static_cast<std::size_t>(s.nx) * kFftSplitStripStride;
  // The padding columns are never written by the transforms; they stay 0.
  re.assign(tile, 0.0), im.assign(tile, 0.0);
  spectrumRe.assign(transposed, 0.0), spectrumIm.assign(transposed, 0.0);
  stripRe.assign(strip, 0.0), stripIm.assign(strip, 0.0);
}

void MakeFftSubSpectrum(const FftSplitShape& s, const std::uint8_t* pixels, std::ptrdiff_t stride,
                        std::int32_t w, std::int32_t h, FftSplitWorkspace& ws, FftSubSpectrum& out,
                        std::int32_t centre) {
  const ImageView view{pixels, w, h, stride};
  LoadEntries(
      view, 0, 0, w, h, s.nx, s.ny, s.stride,
      [centre](std::uint8_t p) { return static_cast<double>(p - centre); }, ws.re.data());
  for (std::int32_t r = 0; r < s.ny; ++r) std::fill_n(ws.im.data() + r * s.stride, s.nx, 0.0);
  Forward(s, ws);
  // Dividing by the power of two nx ny is exact.
  const double scale = 1.0 / (static_cast<double>(s.nx) * s.ny);
  out.re.resize(ws.spectrumRe.size());
  out.im.resize(ws.spectrumRe.size());
  for (std::size_t i = 0; i < out.re.size(); ++i) {
    out.re[i] = ws.spectrumRe[i] * scale;
    out.im[i] = -ws.spectrumIm[i] * scale;
  }
}

void ForwardFftSplitPair(const FftSplitShape& s, const ImageView& source, std::int32_t ax,
                         std::int32_t ay, bool hasB, std::int32_t bx, std::int32_t by,
                         FftSplitWorkspace& ws) {
  LoadSource(source, ax, ay, s, ws.re.data());
  if (hasB) LoadSource(source, bx, by, s, ws.im.data());
  else
    for (std::int32_t r = 0; r < s.ny; ++r) std::fill_n(ws.im.data() + r * s.stride, s.nx, 0.0);
  Forward(s, ws);
}

void ForwardFftSplitSquaresPair(const FftSplitShape& s, const ImageView* planes,
                                std::int32_t channels, std::int32_t ax, std::int32_t ay, bool hasB,
                                std::int32_t bx, std::int32_t by, FftSplitWorkspace& ws,
                                FftSplitSquares part) {
  channels = std::min(channels, kMaxSquarePlanes);
  LoadSquares(planes, channels, ax, ay, s, part, ws.re.data());
  if (hasB) LoadSquares(planes, channels, bx, by, s, part, ws.im.data());
  else
    for (std::int32_t r = 0; r < s.ny; ++r) std::fill_n(ws.im.data() + r * s.stride, s.nx, 0.0);
  Forward(s, ws);
}

void CorrelateFftSplitPair(const FftSplitShape& s, const FftSubSpectrum& sub, std::int32_t columns,
                           FftSplitWorkspace& ws) {
  // Strip by strip of transposed columns: the product, the inverse along x (length nx), and the
  // transpose back into tile rows of the `columns` entries that the inverse along y reads (425
  // of 1024 for a 600-pixel template). The spectra stay untouched for the next sub-template.
  const std::int32_t stripColumns = std::min(kFftSplitStripColumns, s.ny);
  const std::int32_t wanted = std::min(columns, s.nx);
  for (std::int32_t c0 = 0; c0 < s.ny; c0 += stripColumns) {
    for (std::int32_t r = 0; r < s.nx; ++r) {
      const std::ptrdiff_t from = r * s.transposedStride + c0;
      const double* xr = ws.spectrumRe.data() + from;
      const double* xi = ws.spectrumIm.data() + from;
      const double* sr = sub.re.data() + from;
      const double* si = sub.im.data() + from;
      double* pr = ws.stripRe.data() + r * kFftSplitStripStride;
      double* pi = ws.stripIm.data() + r * kFftSplitStripStride;
      for (std::int32_t c = 0; c < stripColumns; c += 2) {
        const DoublePair ar = LoadPair(xr + c), ai = LoadPair(xi + c);
        const DoublePair br = LoadPair(sr + c), bi = LoadPair(si + c);
        StorePair(pr + c, SubPair(MulPair(ar, br), MulPair(ai, bi)));
        StorePair(pi + c, AddPair(MulPair(ar, bi), MulPair(ai, br)));
      }
    }
    FftColumnsInverse(ws.stripRe.data(), ws.stripIm.data(), kFftSplitStripStride, stripColumns,
                      s.alongColumns);
    const TransposeFn transpose = s.alongRows.columns->transpose;
    transpose(ws.stripRe.data(), kFftSplitStripStride, wanted, stripColumns,
              ws.re.data() + c0 * s.stride, s.stride);
    transpose(ws.stripIm.data(), kFftSplitStripStride, wanted, stripColumns,
              ws.im.data() + c0 * s.stride, s.stride);
  }
  // Only the first `columns` columns hold placements that are wanted.
  FftColumnsInverse(ws.re.data(), ws.im.data(), s.stride, wanted, s.alongRows);
}

void AddRoundedFftSplit(const FftSplitShape& s, const double* values, std::int32_t columns,
                        std::int32_t rows, std::int64_t* acc, std::ptrdiff_t accStride,
                        std::int64_t scale) {
  // The value v lies within 0.25 of the integer D, |D| < 2^40. v + 3 x 2^40 + 0.5 (exact in
  // its 43 bits) lies in [2^41, 2^42), where doubles are multiples of 2^-11: whatever the
  // rounding mode, the sum lands in (D + 3 x 2^40, D + 3 x 2^40 + 1), so its integer part is
  // D + 3 x 2^40 = 2^41 + (mantissa >> 11), and D = (mantissa >> 11) - 2^40. Integer
  // operations only after the one addition, so every processor gives the same integers.
  const double bias = 3.0 * 1099511627776.0 + 0.5;
  constexpr std::uint64_t kMantissa = (std::uint64_t{1} << 52) - 1;
  constexpr std::int64_t kOffset = std::int64_t{1} << 40;
  for (std::int32_t r = 0; r < rows; ++r) {
    const double* v = values + r * s.stride;
    std::int64_t* a = acc + r * accStride;
    for (std::int32_t c = 0; c < columns; ++c) {
      const double biased = v[c] + bias;
      std::uint64_t bits;
      std::memcpy(&bits, &biased, sizeof bits);
      a[c] += scale * (static_cast<std::int64_t>((bits & kMantissa) >> 11) - kOffset);
    }
  }
}

}  // namespace imgseek
