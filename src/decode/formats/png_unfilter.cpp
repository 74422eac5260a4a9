#include "decode/formats/png_unfilter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define IMGSEEK_PIXEL_STEPS 1
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#define IMGSEEK_PIXEL_STEPS 1
#endif

namespace imgseek {
namespace {

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// A byte at a time.
template <int Bpp>
void UnfilterBytes(unsigned filter, std::uint8_t* cur, const std::uint8_t* prior, std::uint32_t n) {
  switch (filter) {
    case 1:
      for (std::uint32_t k = Bpp; k < n; ++k)
        cur[k] = static_cast<std::uint8_t>(cur[k] + cur[k - Bpp]);
      break;
    case 2:
      if (prior != nullptr)
        for (std::uint32_t k = 0; k < n; ++k) cur[k] = static_cast<std::uint8_t>(cur[k] + prior[k]);
      break;
    case 3:
      if (prior == nullptr) {
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + (cur[k - Bpp] >> 1));
      } else {
        for (std::uint32_t k = 0; k < Bpp; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + (prior[k] >> 1));
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + ((prior[k] + cur[k - Bpp]) >> 1));
      }
      break;
    case 4:
      if (prior == nullptr) {
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + cur[k - Bpp]);
      } else {
        for (std::uint32_t k = 0; k < Bpp; ++k)
          cur[k] = static_cast<std::uint8_t>(cur[k] + prior[k]);
        for (std::uint32_t k = Bpp; k < n; ++k)
          cur[k] =
              static_cast<std::uint8_t>(cur[k] + Paeth(cur[k - Bpp], prior[k], prior[k - Bpp]));
      }
      break;
    default: break;
  }
}

#if defined(IMGSEEK_PIXEL_STEPS)
// One pixel of Bpp <= 8 bytes in the low lanes of a register; the lanes above are don't-cares
// that never reach memory.
#if defined(__SSE2__)
using Pixel = __m128i;
inline Pixel Zero() { return _mm_setzero_si128(); }
template <int Bpp>
Pixel Load(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, Bpp);
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v));
}
template <int Bpp>
void Store(std::uint8_t* p, Pixel x) {
  std::uint64_t v;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&v), x);
  std::memcpy(p, &v, Bpp);
}
inline Pixel Add(Pixel a, Pixel b) { return _mm_add_epi8(a, b); }
// Paeth in 16-bit lanes: |p - a| = |b - c|, |p - b| = |a - c|, |p - c| = |a + b - 2c| <= 510.
inline Pixel PaethOf(Pixel a, Pixel b, Pixel c) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i a16 = _mm_unpacklo_epi8(a, zero), b16 = _mm_unpacklo_epi8(b, zero),
                c16 = _mm_unpacklo_epi8(c, zero);
  auto abs16 = [&](__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(zero, x)); };
  const __m128i pa = abs16(_mm_sub_epi16(b16, c16)), pb = abs16(_mm_sub_epi16(a16, c16)),
                pc = abs16(_mm_sub_epi16(_mm_add_epi16(a16, b16), _mm_add_epi16(c16, c16)));
  // a where pa <= pb and pa <= pc; else b where pb <= pc; else c.
  const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
  const __m128i notB = _mm_cmpgt_epi16(pb, pc);
  const __m128i bc = _mm_or_si128(_mm_and_si128(notB, c16), _mm_andnot_si128(notB, b16));
  const __m128i r = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a16));
  return _mm_packus_epi16(r, r);
}
#else
using Pixel = uint8x8_t;
inline Pixel Zero() { return vdup_n_u8(0); }
template <int Bpp>
Pixel Load(const std::uint8_t* p) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, Bpp);
  return vcreate_u8(v);
}
template <int Bpp>
void Store(std::uint8_t* p, Pixel x) {
  const std::uint64_t v = vget_lane_u64(vreinterpret_u64_u8(x), 0);
  std::memcpy(p, &v, Bpp);
}
inline Pixel Add(Pixel a, Pixel b) { return vadd_u8(a, b); }
inline Pixel FloorMean(Pixel a, Pixel b) { return vhadd_u8(a, b); }
// As the SSE2 form: |b - c|, |a - c|, |a + b - 2c| in 16-bit lanes.
inline Pixel PaethOf(Pixel a, Pixel b, Pixel c) {
  const int16x8_t a16 = vreinterpretq_s16_u16(vmovl_u8(a)),
                  b16 = vreinterpretq_s16_u16(vmovl_u8(b)),
                  c16 = vreinterpretq_s16_u16(vmovl_u8(c));
  const int16x8_t pa = vabdq_s16(b16, c16), pb = vabdq_s16(a16, c16),
                  pc = vabsq_s16(vsubq_s16(vaddq_s16(a16, b16), vaddq_s16(c16, c16)));
  const uint16x8_t useA = vandq_u16(vcleq_s16(pa, pb), vcleq_s16(pa, pc));
  const uint16x8_t useB = vcleq_s16(pb, pc);
  const int16x8_t bc = vbslq_s16(useB, b16, c16);
  return vmovn_u16(vreinterpretq_u16_s16(vbslq_s16(useA, a16, bc)));
}
#endif

// A pixel at a time: the chain runs at a few instructions a pixel rather than a byte.
template <int Bpp>
void UnfilterPixels(unsigned filter, std::uint8_t* cur, const std::uint8_t* prior,
                    std::uint32_t n) {
  switch (filter) {
    case 1:
    case 4:
      if (filter == 4 && prior != nullptr) {
        // The pixel to the left, the one above and the one above it to the left.
        Pixel a = Zero(), c = Zero();
        for (std::uint32_t k = 0; k < n; k += Bpp) {
          const Pixel b = Load<Bpp>(prior + k);
          a = Add(Load<Bpp>(cur + k), PaethOf(a, b, c));
          Store<Bpp>(cur + k, a);
          c = b;
        }
        return;
      }
      {
        // Sub, and Paeth on the first row (its predictor is then the pixel to the left).
        Pixel a = Load<Bpp>(cur);
        for (std::uint32_t k = Bpp; k < n; k += Bpp) {
          a = Add(Load<Bpp>(cur + k), a);
          Store<Bpp>(cur + k, a);
        }
      }
      return;
    case 3: {
#if defined(__SSE2__)
      // The chain kept in complements, ~a: ~FloorMean(a, b) = pavgb(~a, ~b), so the next ~a is
      // pavgb(~a, ~b) - x, two instructions a pixel on the chain instead of three (a 4K RGBA
      // row of Average: about a third faster).
      const __m128i ones = _mm_set1_epi8(-1);
      __m128i notA = ones;
      for (std::uint32_t k = 0; k < n; k += Bpp) {
        const __m128i notB = prior != nullptr ? _mm_xor_si128(Load<Bpp>(prior + k), ones) : ones;
        notA = _mm_sub_epi8(_mm_avg_epu8(notA, notB), Load<Bpp>(cur + k));
        Store<Bpp>(cur + k, _mm_xor_si128(notA, ones));
      }
#else
      Pixel a = Zero();
      for (std::uint32_t k = 0; k < n; k += Bpp) {
        const Pixel b = prior != nullptr ? Load<Bpp>(prior + k) : Zero();
        a = Add(Load<Bpp>(cur + k), FloorMean(a, b));
        Store<Bpp>(cur + k, a);
      }
#endif
      return;
    }
    default: UnfilterBytes<Bpp>(filter, cur, prior, n); return;
  }
}
#endif

}  // namespace

void UnfilterRow(int bpp, unsigned filter, std::uint8_t* cur, const std::uint8_t* prior,
                 std::uint32_t n) {
  if (n == 0) return;
#if defined(IMGSEEK_PIXEL_STEPS)
  switch (bpp) {
    case 1: UnfilterBytes<1>(filter, cur, prior, n); break;
    case 2: UnfilterPixels<2>(filter, cur, prior, n); break;
    case 3: UnfilterPixels<3>(filter, cur, prior, n); break;
    case 4: UnfilterPixels<4>(filter, cur, prior, n); break;
    case 6: UnfilterPixels<6>(filter, cur, prior, n); break;
    default: UnfilterPixels<8>(filter, cur, prior, n); break;
  }
#else
  switch (bpp) {
    case 1: UnfilterBytes<1>(filter, cur, prior, n); break;
    case 2: UnfilterBytes<2>(filter, cur, prior, n); break;
    case 3: UnfilterBytes<3>(filter, cur, prior, n); break;
    case 4: UnfilterBytes<4>(filter, cur, prior, n); break;
    case 6: UnfilterBytes<6>(filter, cur, prior, n); break;
    default: UnfilterBytes<8>(filter, cur, prior, n); break;
  }
#endif
}

}  // namespace imgseek
