#include "match/output/format_match_list.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/result_block.h"

namespace imgseek {
namespace {

std::size_t Digits(std::int32_t v) {
  // Placements have x, y >= 0; a sign is counted for completeness.
  std::size_t n = v < 0 ? 2 : 1;
  for (std::int64_t a = v < 0 ? -static_cast<std::int64_t>(v) : v; a >= 10; a /= 10) ++n;
  return n;
}

// The text's length, counted without writing it: x and y in decimal, and the score with four
// decimals, which for a score of magnitude below 10 (every score: they lie within -1 and 1 up to
// rounding) is one digit, the point and four decimals, after a '-' where the sign bit is set.
std::size_t TextLength(const std::vector<MatchCandidate>& survivors) {
  std::size_t length = survivors.empty() ? 0 : survivors.size() - 1;  // the separators
  for (const MatchCandidate& c : survivors)
    length += Digits(c.x) + 1 + Digits(c.y) + 1 + 6 + (std::signbit(c.score) ? 1 : 0);
  return length;
}

// Writes the text into out[0 .. TextLength); returns where it ended.
char* WriteText(const std::vector<MatchCandidate>& survivors, char* out, char* end) {
  for (std::size_t i = 0; i < survivors.size(); ++i) {
    const MatchCandidate& c = survivors[i];
    if (i > 0) *out++ = '|';
    out = std::to_chars(out, end, c.x).ptr;
    *out++ = ',';
    out = std::to_chars(out, end, c.y).ptr;
    *out++ = ',';
    // Fixed notation from to_chars is locale-independent and rounds the double's exact value
    // correctly, as printf's "%.4f" does.
    out = std::to_chars(out, end, c.score, std::chars_format::fixed, 4).ptr;
  }
  return out;
}

}  // namespace

std::string FormatMatchListText(const std::vector<MatchCandidate>& survivors) {
  std::string text(TextLength(survivors), '\0');
  text.resize(static_cast<std::size_t>(
      WriteText(survivors, text.data(), text.data() + text.size()) - text.data()));
  return text;
}

char* FormatMatchList(const std::vector<MatchCandidate>& survivors) {
  if (survivors.empty()) return nullptr;
  // Written once, straight into the block: the text is held once, never as a string and a copy.
  const std::size_t length = TextLength(survivors);
  if (length == std::numeric_limits<std::size_t>::max()) return nullptr;
  char* block = reinterpret_cast<char*>(AllocateResultBlock(length + 1));
  if (block == nullptr) return nullptr;
  char* end = WriteText(survivors, block, block + length);
  *end = '\0';
  return block;
}

}  // namespace imgseek
