// The 8-bit values stb_image 2.27 gives Radiance RGBE pixels. Its conversion depends only on the
// exponent byte and the mantissa byte (or, for grey, the sum of the three), but goes through
// ldexp, a float division and pow(), whose last bits differ between C runtimes (glibc, msvcrt)
// and floating-point units (x87, SSE, NEON). So the values are not computed here: they are
// learnt from the build's own stb_image, one exponent at a time, by decoding a small flat file
// that holds every mantissa (or sum) with that exponent: 766 pixels for grey, 256 for colour,
// about 20 microseconds. What is learnt is kept for the process (262 kB at most).
#pragma once

#include <cstdint>

namespace imgseek {

// The values for one exponent, indexed by the sum r + g + b (grey, 766 entries) or by the
// mantissa (colour, 256 entries; alpha is always 255). Null when the decoder could not
// allocate. Safe to call from any thread.
const std::uint8_t* HdrLevels(bool colour, unsigned exponent);

}  // namespace imgseek
