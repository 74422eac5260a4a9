/*
 * Looks up a label character as row bitmasks: digits index a constant table by their distance from
 * '0', '.' and '-' have their own cases, and all else, space included, is blank.
 */
#include "glyphs.h"

namespace imgseek::tool {

std::array<std::uint8_t, kGlyphHeight> Glyph(char c) {
  static constexpr std::uint8_t kDigits[10][kGlyphHeight] = {
      {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
      {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
  if (c >= '0' && c <= '9') {
    const std::uint8_t* rows = kDigits[c - '0'];
    return {rows[0], rows[1], rows[2], rows[3], rows[4]};
  }
  if (c == '.') return {0, 0, 0, 0, 2};
  if (c == '-') return {0, 0, 7, 0, 0};
  return {0, 0, 0, 0, 0};
}

}  // namespace imgseek::tool
