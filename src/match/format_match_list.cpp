#include "match/format_match_list.h"

#include <charconv>
#include <cstring>

#include "base/result_block.h"

namespace imgseek {

std::string FormatMatchListText(const std::vector<MatchCandidate>& survivors) {
  std::string text;
  text.reserve(survivors.size() * 32);
  char number[64];  // an int or a score in [-1, 1] with four decimals: far below 64 characters
  auto append = [&](std::to_chars_result written) { text.append(number, written.ptr); };
  for (const MatchCandidate& c : survivors) {
    if (!text.empty()) text.push_back('|');
    append(std::to_chars(number, number + sizeof number, c.x));
    text.push_back(',');
    append(std::to_chars(number, number + sizeof number, c.y));
    text.push_back(',');
    // Fixed notation from to_chars is locale-independent and rounds the double's exact value
    // correctly, as printf's "%.4f" does.
    append(std::to_chars(number, number + sizeof number, c.score, std::chars_format::fixed, 4));
  }
  return text;
}

char* FormatMatchList(const std::vector<MatchCandidate>& survivors) {
  if (survivors.empty()) return nullptr;
  const std::string text = FormatMatchListText(survivors);
  unsigned char* block = AllocateResultBlock(text.size() + 1);
  if (block == nullptr) return nullptr;
  std::memcpy(block, text.c_str(), text.size() + 1);
  return reinterpret_cast<char*>(block);
}

}  // namespace imgseek
