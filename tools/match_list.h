// The library's match list text ("x,y,score|x,y,score|..."), split into its entries.
#pragma once

#include <string>
#include <vector>

namespace imgseek::tool {

struct Hit {
  int x;
  int y;
  std::string score;  // as the library wrote it: four decimals, '.' as the point
};

// Entries in the text's order, best first. Throws std::runtime_error on malformed text.
std::vector<Hit> ParseMatchList(const std::string& text);

// The text of the first `count` entries, exactly as the library wrote them.
std::string FirstEntries(const std::string& text, int count);

}  // namespace imgseek::tool
