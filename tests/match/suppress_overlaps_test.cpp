#include "match/suppress_overlaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace imgseek {
namespace {

std::string Positions(const std::vector<MatchCandidate>& list) {
  std::string out;
  for (const auto& c : list) out += "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
  return out;
}

TEST(SuppressOverlaps, KeepsTheBestOfEachOverlappingGroup) {
  struct Case {
    const char* what;
    int w, h;
    double ratio;
    std::vector<MatchCandidate> candidates;
    std::string survivors;
  };
  const Case cases[] = {
      {"empty list", 4, 4, 0.5, {}, ""},
      {"single candidate", 4, 4, 0.5, {{3, 4, 0.7}}, "(3,4)"},
      {"same position: the better stays", 5, 5, 0.5, {{1, 1, 0.6}, {1, 1, 0.9}}, "(1,1)"},
      {"half of the area does not suppress", 4, 2, 0.5, {{0, 0, 0.9}, {2, 0, 0.8}}, "(0,0)(2,0)"},
      {"w = 2, x one apart: exactly half", 2, 2, 0.5, {{0, 0, 0.9}, {1, 0, 0.8}}, "(0,0)(1,0)"},
      {"w = 3, x one apart: dropped", 3, 3, 0.5, {{0, 0, 0.9}, {1, 0, 0.8}}, "(0,0)"},
      {"w = 1, x one apart: no shared area", 1, 3, 0.5, {{0, 0, 0.9}, {1, 0, 0.8}}, "(0,0)(1,0)"},
      {"10 x 10 shifted by 3 and 3: 49%", 10, 10, 0.5, {{0, 0, 0.9}, {3, 3, 0.8}}, "(0,0)(3,3)"},
      {"10 x 10 shifted by 2 and 2: 64%", 10, 10, 0.5, {{0, 0, 0.9}, {2, 2, 0.8}}, "(0,0)"},
      {"touching rectangles", 4, 4, -1.0, {{0, 0, 0.9}, {4, 0, 0.8}, {0, 4, 0.7}}, "(0,0)(4,0)(0,4)"},
      {"only kept candidates suppress (chain)", 10, 10, 0.5,
       {{8, 0, 0.7}, {0, 0, 0.9}, {4, 0, 0.8}}, "(0,0)(8,0)"},
      {"sorted best first", 2, 2, 0.5, {{0, 0, 0.1}, {10, 0, 0.9}, {20, 0, 0.5}}, "(10,0)(20,0)(0,0)"},
      {"ratio 1 drops nothing", 3, 3, 1.0, {{0, 0, 0.9}, {0, 0, 0.8}}, "(0,0)(0,0)"},
      {"negative ratio drops any shared pixel", 3, 3, -0.5, {{0, 0, 0.9}, {2, 2, 0.8}}, "(0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MatchCandidate> candidates = c.candidates;
    EXPECT_EQ(c.survivors, Positions(SuppressOverlaps(candidates, c.w, c.h, c.ratio)));
  }
}

}  // namespace
}  // namespace imgseek
