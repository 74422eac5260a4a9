// Read-only view of an encoded file with stb_image's reading rules: a read past the end yields
// 0 and does not move, so a check that walks a file the way the decoder does sees the same
// values the decoder will.
#pragma once

#include <cstdint>

namespace imgseek {

struct EncodedBytes {
  const unsigned char* data;
  std::int64_t length;
  std::int64_t pos = 0;

  EncodedBytes(const unsigned char* d, std::int32_t n) : data(d), length(n) {}

  bool AtEnd() const { return pos >= length; }
  std::int64_t Remaining() const { return pos < length ? length - pos : 0; }
  unsigned Get8() { return pos < length ? data[pos++] : 0u; }
  unsigned Get16Be() {
    const unsigned high = Get8();
    return high << 8 | Get8();
  }
  unsigned Get16Le() {
    const unsigned low = Get8();
    return low | Get8() << 8;
  }
  std::uint32_t Get32Be() {
    const std::uint32_t high = Get16Be();
    return high << 16 | Get16Be();
  }
  std::uint32_t Get32Le() {
    const std::uint32_t low = Get16Le();
    return low | static_cast<std::uint32_t>(Get16Le()) << 16;
  }
  void Skip(std::int64_t n) { pos = n > Remaining() ? length : pos + n; }
  unsigned At(std::int64_t i) const { return i >= 0 && i < length ? data[i] : 0u; }
};

}  // namespace imgseek
