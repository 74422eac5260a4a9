// The match list text: "x,y,score|x,y,score|...", best first, scores with four decimals.
#pragma once

#include <string>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek {

// The text for `survivors` (empty list: empty text). The decimal point is always '.', and the
// score is rounded correctly as "%.4f" would, whatever locale the host process has set.
std::string FormatMatchListText(const std::vector<MatchCandidate>& survivors);

// The text in a NUL-terminated result block; null when there are no survivors or no memory.
char* FormatMatchList(const std::vector<MatchCandidate>& survivors);

}  // namespace imgseek
