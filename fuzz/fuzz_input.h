// How a fuzzer's byte string becomes the arguments of an export, and the checks that every
// answer must pass. Shared by the libFuzzer targets and their replay programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace imgseek::fuzz {

// Reads bytes from the front of the input; past its end every read is 0.
struct FuzzInput {
  const std::uint8_t* data;
  std::size_t size;

  std::uint8_t Byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  unsigned Uint16() {
    const unsigned low = Byte();
    return low | static_cast<unsigned>(Byte()) << 8;
  }
};

// A threshold on the gradient scale: 0 to 4095.9375 in steps of 1/16; 0xFFFF gives NaN.
inline double GradientThreshold(unsigned raw) {
  return raw == 0xFFFF ? std::numeric_limits<double>::quiet_NaN() : raw / 16.0;
}

// A correlation threshold from -1 to 127/128.
inline double CorrelationThreshold(std::uint8_t raw) {
  return (static_cast<int>(raw) - 128) / 128.0;
}

// An answer that breaks the interface is a finding: abort so that the fuzzer keeps the input.
inline void Require(bool condition) {
  if (!condition) std::abort();
}

// The same, naming the broken rule on standard error first.
inline void Require(bool condition, const char* rule) {
  if (condition) return;
  std::fprintf(stderr, "broken: %s\n", rule);
  std::abort();
}

}  // namespace imgseek::fuzz
