// The 8-bit values stb_image 2.27 gives Radiance RGBE pixels. Its conversion depends only on the
// exponent byte and the mantissa byte (or, for grey, the sum of the three), but goes through
// ldexp, a float division and pow(), whose last bits differ between C runtimes (glibc, msvcrt)
// and floating-point units (x87, SSE, NEON). So the values are not computed here: they are
// learnt from the build's own stb_image, one exponent at a time, by decoding a small flat file
// that holds every mantissa (or sum) with that exponent: 766 pixels for grey, 256 for colour,
// about 20 microseconds. What is learnt is kept for the process (262 kB).
#pragma once

#include <cstdint>

namespace imgseek {

constexpr unsigned kHdrGreyLevels = 766, kHdrColourLevels = 256;

// The values for one exponent, indexed by the sum r + g + b (grey, kHdrGreyLevels entries) or by
// the mantissa (colour, kHdrColourLevels; alpha is always 255). Null when the decoder could not
// allocate. Safe to call from any thread, and takes no lock (a forked child may call it while
// the parent's other threads were learning): a caller that finds another thread learning the
// same exponent learns it too, into `spare` (as many bytes as entries), and gets that.
const std::uint8_t* HdrLevels(bool colour, unsigned exponent, std::uint8_t* spare);

}  // namespace imgseek
