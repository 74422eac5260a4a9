#include "decode/hdr_run_check.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "decode/encoded_bytes.h"

namespace imgseek {
namespace {

constexpr std::size_t kTokenLimit = 1023;  // the decoder keeps 1,023 characters of a header line

// One header line as the decoder reads it: up to the newline or the end of the file.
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

bool HdrDataIsComplete(const unsigned char* data, std::int32_t length) {
  EncodedBytes in(data, length);
  const std::string magic = NextToken(in);
  if (magic != "#?RADIANCE" && magic != "#?RGBE") return true;  // not for this decoder
  bool rle = false;
  for (;;) {
    const std::string token = NextToken(in);
    if (token.empty()) break;
    if (token == "FORMAT=32-bit_rle_rgbe") rle = true;
  }
  if (!rle) return true;  // the decoder refuses it
  const std::string layout = NextToken(in);
  if (layout.compare(0, 3, "-Y ") != 0) return true;
  char* rest = nullptr;
  const long height = std::strtol(layout.c_str() + 3, &rest, 10);
  while (*rest == ' ') ++rest;
  if (std::strncmp(rest, "+X ", 3) != 0) return true;
  const long width = std::strtol(rest + 3, nullptr, 10);
  if (width <= 0 || height <= 0 || width > (1 << 24) || height > (1 << 24)) return true;
  const std::int64_t pixels = static_cast<std::int64_t>(width) * height;

  // Flat RGBE is 4 bytes a pixel. (The decoder reads flat data as plain quadruples, so the
  // pre-1991 run-length form, which it does not know, would decode to noise anyway.)
  if (width < 8 || width >= 32768) return in.Remaining() >= 4 * pixels;
  for (long row = 0; row < height; ++row) {
    const std::int64_t rowStart = in.pos;
    const unsigned c1 = in.Get8(), c2 = in.Get8(), high = in.Get8();
    if (c1 != 2 || c2 != 2 || (high & 0x80) != 0) {
      // Not a run-length row: the decoder starts over and reads the whole image flat from here,
      // which ends. Only a file that is flat from its first row must hold 4 bytes a pixel.
      in.pos = rowStart;
      return row > 0 || in.Remaining() >= 4 * pixels;
    }
    const long rowWidth = static_cast<long>(high << 8 | in.Get8());
    if (rowWidth != width) return true;  // the decoder refuses it
    for (int channel = 0; channel < 4; ++channel) {
      long filled = 0;
      while (filled < width) {
        if (in.AtEnd()) return false;  // every further count reads as 0
        unsigned count = in.Get8();
        if (count > 128) {
          count -= 128;
          if (in.AtEnd()) return false;
          in.Get8();
        } else {
          if (count == 0) return false;  // a run that fills nothing
          if (count > static_cast<unsigned>(width - filled)) return true;  // refused
          if (in.Remaining() < count) return false;
          in.Skip(count);
        }
        if (count > static_cast<unsigned>(width - filled)) return true;  // the decoder refuses it
        filled += count;
      }
    }
  }
  return true;
}

}  // namespace imgseek
