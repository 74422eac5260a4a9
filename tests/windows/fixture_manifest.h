// The list of fixture cases that the Linux build writes and the Windows client replays, one
// case a line:
//   match <name> <source file> <template file> <threshold> <expected file or ->
//   canny <name> <image file> <threshold1> <threshold2> <expected file or ->
// Thresholds travel as the 16 hex digits of the double's bits, so both sides call with the very
// same value; "-" stands for a null result. Header-only: the client is built by another
// compiler for another system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace imgseek::fixtures {

struct FixtureCase {
  std::string kind;  // "match" or "canny"
  std::string name;
  std::string input1, input2;  // canny: image, unused
  double threshold1 = 0, threshold2 = 0;  // match: threshold, unused
  std::string expected;  // file holding the expected result, or "-" for null
};

inline std::string DoubleToHex(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
  return text;
}

inline bool HexToDouble(const std::string& text, double& value) {
  if (text.size() != 16) return false;
  std::uint64_t bits = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    bits = bits << 4 | static_cast<std::uint64_t>(digit);
  }
  std::memcpy(&value, &bits, sizeof value);
  return true;
}

inline std::string FormatCase(const FixtureCase& c) {
  if (c.kind == "match")
    return "match " + c.name + " " + c.input1 + " " + c.input2 + " " + DoubleToHex(c.threshold1) +
           " " + c.expected;
  return "canny " + c.name + " " + c.input1 + " " + DoubleToHex(c.threshold1) + " " +
         DoubleToHex(c.threshold2) + " " + c.expected;
}

inline bool ParseCase(const std::string& line, FixtureCase& c) {
  std::istringstream in(line);
  std::string t1, t2;
  if (!(in >> c.kind >> c.name)) return false;
  if (c.kind == "match") {
    if (!(in >> c.input1 >> c.input2 >> t1 >> c.expected)) return false;
    return HexToDouble(t1, c.threshold1);
  }
  if (c.kind == "canny") {
    if (!(in >> c.input1 >> t1 >> t2 >> c.expected)) return false;
    return HexToDouble(t1, c.threshold1) && HexToDouble(t2, c.threshold2);
  }
  return false;
}

}  // namespace imgseek::fixtures
