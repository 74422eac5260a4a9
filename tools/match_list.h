// The matches of a search as the tool shows them: the library's match list text
// ("x,y,score|x,y,score|...", four decimals) and its entries.
#pragma once

#include <string>
#include <vector>

#include "imgseek.h"

namespace imgseek::tool {

struct Hit {
  int x;
  int y;
  std::string score;  // four decimals, '.' as the point, as MatchTemplateBytes writes it
  int width, height;  // the template's at the hit's scale
  double scale;
};

// The entries, best first, with their scores written as the original function writes them.
std::vector<Hit> HitsOf(const std::vector<imgseek_match>& matches);

// "x,y,score|x,y,score|..."
std::string MatchListText(const std::vector<Hit>& hits);

}  // namespace imgseek::tool
