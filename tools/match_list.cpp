#include "match_list.h"

#include <charconv>

namespace imgseek::tool {

std::vector<Hit> HitsOf(const std::vector<imgseek_match>& matches) {
  std::vector<Hit> hits;
  for (const imgseek_match& m : matches) {
    // to_chars rounds the exact value correctly, as "%.4f" does, and ignores the locale.
    char score[32];
    const auto end =
        std::to_chars(score, score + sizeof score, m.score, std::chars_format::fixed, 4).ptr;
    hits.push_back(Hit{m.x, m.y, std::string(score, end), m.width, m.height, m.scale});
  }
  return hits;
}

std::string MatchListText(const std::vector<Hit>& hits) {
  std::string text;
  for (const Hit& hit : hits) {
    if (!text.empty()) text += '|';
    text += std::to_string(hit.x) + "," + std::to_string(hit.y) + "," + hit.score;
  }
  return text;
}

}  // namespace imgseek::tool
