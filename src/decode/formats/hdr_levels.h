// The 8-bit values stb_image 2.27 gives Radiance RGBE pixels. Its conversion depends only on the
// exponent byte and the mantissa byte (or, for grey, the sum of the three), but goes through
// ldexp, a float division and pow(), whose last bits differ between C runtimes (glibc, msvcrt)
// and floating-point units (x87, SSE, NEON). So the values are not computed here: they are
// learnt from the build's own stb_image, one exponent at a time, by decoding a small flat file
// that holds every mantissa (or sum) with that exponent: 766 pixels for grey, 256 for colour.
#pragma once

#include <cstdint>
#include <vector>

namespace imgseek {

class HdrLevels {
 public:
  // Grey (r + g + b decides) or colour (each channel's mantissa decides).
  explicit HdrLevels(bool colour);

  // The values for one exponent, indexed by the sum (grey, 766) or the mantissa (colour, 256).
  // Null when the decoder could not allocate.
  const std::uint8_t* ForExponent(unsigned exponent) {
    return learnt_[exponent] ? &values_[exponent * entries_] : Learn(exponent);
  }

 private:
  const std::uint8_t* Learn(unsigned exponent);

  bool colour_;
  unsigned entries_;
  std::vector<std::uint8_t> values_;
  bool learnt_[256] = {};
};

}  // namespace imgseek
