#include "match_list.h"

#include <sstream>
#include <stdexcept>

namespace imgseek::tool {

std::vector<Hit> ParseMatchList(const std::string& text) {
  std::vector<Hit> hits;
  std::istringstream entries(text);
  std::string entry;
  while (std::getline(entries, entry, '|')) {
    const std::size_t first = entry.find(',');
    const std::size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
    if (second == std::string::npos) throw std::runtime_error("unexpected match list entry '" + entry + "'");
    hits.push_back(Hit{std::stoi(entry.substr(0, first)), std::stoi(entry.substr(first + 1, second - first - 1)),
                       entry.substr(second + 1)});
  }
  return hits;
}

std::string FirstEntries(const std::string& text, int count) {
  std::size_t from = 0;
  for (int kept = 1; kept <= count; ++kept) {
    const std::size_t bar = text.find('|', from);
    if (bar == std::string::npos) return text;
    if (kept == count) return text.substr(0, bar);
    from = bar + 1;
  }
  return text;
}

}  // namespace imgseek::tool
