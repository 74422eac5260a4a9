#pragma once

#include <cstdint>

namespace imgseek {

// One scored placement: the template's top-left corner in the source and its score.
struct MatchCandidate {
  std::int32_t x;
  std::int32_t y;
  double score;
};

}  // namespace imgseek
