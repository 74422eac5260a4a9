// Power-of-two discrete Fourier transforms of split complex arrays (real parts in one array,
// imaginary parts in another), along the rows axis and vectorised across columns.
//
// The forward pass is decimation in frequency and leaves its output in bit-reversed row
// order; the inverse pass applies the adjoints of the same butterflies in reverse order, so it
// takes that order back to natural order. Correlation multiplies two spectra point by point,
// which needs no particular order, so no permutation is ever done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/kernel_choice.h"

namespace imgseek {

struct FftTwiddles;

// The column transforms of one vector width; every width gives the same bits.
using FftColumnsFn = void (*)(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                              const FftTwiddles& tw);
// out (columns x rows, row stride outStride) = the transpose of in (rows x columns, row stride
// inStride).
using TransposeFn = void (*)(const double* in, std::ptrdiff_t inStride, std::int32_t rows,
                             std::int32_t columns, double* out, std::ptrdiff_t outStride);
struct FftColumnKernels {
  const char* name;  // "pairs", "avx2", "avx512"
  FftColumnsFn forward, inverse;
  TransposeFn transpose;
};

// Two doubles a step (SSE2, NEON or plain C++): every build.
const FftColumnKernels& PairFftColumns();
#if defined(IMGSEEK_SIMD_X86)
// Four doubles a step; use only where HasAvx2() holds.
const FftColumnKernels& Avx2FftColumns();
// Eight doubles a step (AVX2's transpose); use only where HasAvx512() holds.
const FftColumnKernels& Avx512FftColumns();
#endif
// The columns of a level this processor runs: AVX-512 at the avx512 levels, AVX2 at avx2, else
// pairs; ActiveFftColumns() those of ActiveKernelLevel().
const FftColumnKernels& FftColumnsAt(KernelLevel level);
const FftColumnKernels& ActiveFftColumns();

// exp(-2 pi i k / n) for k < n / 2, and the column transforms that use them. Each factor is the
// cosine or sine of an angle of at most pi / 4 (the other octants follow exactly by symmetry),
// within 4 units in the last place.
struct FftTwiddles {
  std::int32_t n = 0;
  std::vector<double> re, im;
  const FftColumnKernels* columns = nullptr;
};

// n a power of two, at least 2.
FftTwiddles MakeFftTwiddles(std::int32_t n, const FftColumnKernels& columns = ActiveFftColumns());

// Columns transformed per strip: 32,768 / rows of them (at most 32, at least 2), whose re and
// im make at most 512 kB, so that a strip stays in the core's second-level cache through all
// log2(rows) stages (measured: narrower strips were slower, the loop too short).
constexpr std::int32_t kFftStripEntries = 32768;
constexpr std::int32_t kFftMaxStripColumns = 32;

// Transforms columns 0 .. columns - 1 (rounded up to an even count) of the tw.n x stride
// arrays re and im along the rows axis: forward (unnormalised, bit-reversed output) or the
// inverse of forward times tw.n (bit-reversed input, natural output). stride is even.
void FftColumnsForward(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                       const FftTwiddles& tw);
void FftColumnsInverse(double* re, double* im, std::ptrdiff_t stride, std::int32_t columns,
                       const FftTwiddles& tw);

// The 2D forward transform of the ny x nx arrays (re, im) (row stride `stride`): along the rows
// axis in place (alongRows, of length ny), then, after a transpose into the nx x ny arrays
// (outRe, outIm) (row stride outStride), along the former columns (alongColumns, of length nx).
// The tile correlations and the sub-template correlations both start from it.
void FftForward2d(double* re, double* im, std::ptrdiff_t stride, std::int32_t nx, std::int32_t ny,
                  const FftTwiddles& alongRows, const FftTwiddles& alongColumns, double* outRe,
                  double* outIm, std::ptrdiff_t outStride);

// TransposeFn one element at a time: the pairs' transpose, and the edges of the others'.
void Transpose(const double* in, std::ptrdiff_t inStride, std::int32_t rows, std::int32_t columns,
               double* out, std::ptrdiff_t outStride);

}  // namespace imgseek
