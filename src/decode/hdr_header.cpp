#include "decode/hdr_header.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/encoded_bytes.h"

namespace imgseek {
namespace {

constexpr std::size_t kTokenLimit = 1023;   // the decoder keeps 1,023 characters of a header line
constexpr std::int32_t kMaxSide = 1 << 24;  // STBI_MAX_DIMENSIONS

// One header line as the decoder reads it: up to the newline or the end of the file (whose last
// byte, when it is no newline, is read and dropped).
std::string NextToken(EncodedBytes& in) {
  std::string token;
  char c = static_cast<char>(in.Get8());
  while (!in.AtEnd() && c != '\n') {
    token.push_back(c);
    if (token.size() == kTokenLimit) {
      while (!in.AtEnd() && in.Get8() != '\n') {
      }
      break;
    }
    c = static_cast<char>(in.Get8());
  }
  // The decoder compares the line as a C string: it ends at its first NUL byte, and a line
  // that starts with one ends the header.
  token.resize(std::strlen(token.c_str()));
  return token;
}

}  // namespace

bool ReadHdrHeader(const unsigned char* data, std::int32_t length, HdrHeader& header) {
  EncodedBytes in(data, length);
  const std::string magic = NextToken(in);
  if (magic != "#?RADIANCE" && magic != "#?RGBE") return false;
  bool rle = false;
  for (;;) {
    const std::string token = NextToken(in);
    if (token.empty()) break;
    if (token == "FORMAT=32-bit_rle_rgbe") rle = true;
  }
  if (!rle) return false;
  const std::string layout = NextToken(in);
  if (layout.compare(0, 3, "-Y ") != 0) return false;
  // strtoll ends where strtol ends (after every digit, in range or not) on every build.
  char* rest = nullptr;
  const long long height = std::strtoll(layout.c_str() + 3, &rest, 10);
  while (*rest == ' ') ++rest;
  if (std::strncmp(rest, "+X ", 3) != 0) return false;
  const long long width = std::strtoll(rest + 3, nullptr, 10);
  const auto outsideInt = [](long long v) { return v < INT32_MIN || v > INT32_MAX; };
  if (outsideInt(height) || outsideInt(width)) {
    header.sideOutsideInt = true;
    return true;
  }
  if (height > kMaxSide || width > kMaxSide) return false;
  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(height);
  header.dataStart = in.pos;
  return true;
}

}  // namespace imgseek
