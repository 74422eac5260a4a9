// A 3 x 5 pixel font for the labels of the annotated picture: digits, '.', '-' and space.
#pragma once

#include <array>
#include <cstdint>

namespace imgseek::tool {

constexpr int kGlyphWidth = 3;
constexpr int kGlyphHeight = 5;

// Five rows, top first; bit 2 of a row is the left column. Characters outside the font come
// back blank.
std::array<std::uint8_t, kGlyphHeight> Glyph(char c);

}  // namespace imgseek::tool
