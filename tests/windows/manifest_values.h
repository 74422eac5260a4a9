// The values of the case list's tokens: doubles as the 16 hex digits of their bits, so that both
// sides of the Windows test call with and compare the very same values (NaN and -0 included);
// integers in decimal; fields split at a separator. Header-only: the client is built by another
// compiler for another system.
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace imgseek::fixtures {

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

// The text between separators; "a,,b" has an empty middle field.
inline std::vector<std::string> SplitFields(const std::string& text, char separator) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == separator) fields.emplace_back();
    else fields.back() += c;
  }
  return fields;
}

// A whole decimal integer, sign allowed, within int64 (strtoll saturates and says so in errno).
inline bool ParseInt64(const std::string& text, std::int64_t& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size() || errno == ERANGE) return false;
  value = parsed;
  return true;
}

inline bool ParseInt32(const std::string& text, std::int32_t& value) {
  std::int64_t wide = 0;
  if (!ParseInt64(text, wide) || wide < INT32_MIN || wide > INT32_MAX) return false;
  value = static_cast<std::int32_t>(wide);
  return true;
}

}  // namespace imgseek::fixtures
