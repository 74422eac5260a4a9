#include "match/suppress/suppress_overlaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "reference/match_reference.h"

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
      {"touching rectangles",
       4,
       4,
       -1.0,
       {{0, 0, 0.9}, {4, 0, 0.8}, {0, 4, 0.7}},
       "(0,0)(4,0)(0,4)"},
      {"only kept candidates suppress (chain)",
       10,
       10,
       0.5,
       {{8, 0, 0.7}, {0, 0, 0.9}, {4, 0, 0.8}},
       "(0,0)(8,0)"},
      {"sorted best first",
       2,
       2,
       0.5,
       {{0, 0, 0.1}, {10, 0, 0.9}, {20, 0, 0.5}},
       "(10,0)(20,0)(0,0)"},
      {"ratio 1 drops nothing", 3, 3, 1.0, {{0, 0, 0.9}, {0, 0, 0.8}}, "(0,0)(0,0)"},
      {"negative ratio drops any shared pixel", 3, 3, -0.5, {{0, 0, 0.9}, {2, 2, 0.8}}, "(0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<MatchCandidate> candidates = c.candidates;
    EXPECT_EQ(c.survivors, Positions(SuppressOverlaps(candidates, c.w, c.h, c.ratio)));
  }
}

bool SameCandidates(const std::vector<MatchCandidate>& a, const std::vector<MatchCandidate>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].score != b[i].score) return false;
  return true;
}

// The grid walk and the bit-map walk keep exactly what the pairwise walk keeps, over the same
// sorted list: random clusters with many equal scores (so the sort's order of ties matters),
// tiny and odd template sizes, ratios around the only one used and at the extremes, templates
// whose neighbourhood passes the map's 57 bits a row (32 x 30 at a ratio under 1/2), and
// scattered coordinates that force wider cells and leave the map out.
TEST(SuppressOverlaps, GridWalkKeepsWhatThePairwiseWalkKeeps) {
  struct Case {
    int w, h;
    int spreadX, spreadY;  // coordinates in [0, spread)
    int count;
    int distinctScores;  // few distinct scores: many ties
    double ratio;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {1, 1, 20, 20, 400, 3, 0.5},
      {2, 2, 30, 30, 600, 5, 0.5},
      {3, 5, 40, 25, 800, 4, 0.5},
      {8, 8, 200, 120, 3000, 50, 0.5},
      {7, 3, 60, 60, 2000, 2, 0.5},
      {9, 13, 150, 90, 2500, 1000000, 0.5},
      {24, 24, 500, 400, 3000, 7, 0.5},
      {5, 5, 50, 50, 1000, 3, 0.0},
      {5, 5, 50, 50, 1000, 3, -1.0},
      {4, 6, 40, 40, 800, 6, 0.25},
      {4, 6, 40, 40, 800, 6, 0.75},
      {4, 4, 30, 30, 500, 4, 1.0},
      {4, 4, 30, 30, 500, 4, nan},
      {6, 6, 2000000000, 40, 1500, 9, 0.5},
      {3, 3, 1000000, 1000000, 1500, 2, 0.5},
      {1, 9, 12, 400, 900, 3, 0.5},
      {0, 4, 20, 20, 300, 2, 0.5},
      {4, 0, 20, 20, 300, 2, -1.0},
      {32, 30, 300, 300, 1500, 5, 0.25},
  };
  std::mt19937 random(12345);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " spread " << c.spreadX << "x"
                                      << c.spreadY << " ratio " << c.ratio << " trial " << trial);
      std::uniform_int_distribution<int> px(0, c.spreadX - 1), py(0, c.spreadY - 1);
      std::uniform_int_distribution<int> level(0, c.distinctScores - 1);
      std::vector<MatchCandidate> candidates;
      for (int i = 0; i < c.count; ++i)
        candidates.push_back({px(random), py(random), 1.0 - level(random) / 64.0});
      SortByScore(candidates);
      const auto pairwise = SuppressSortedPairwise(candidates, c.w, c.h, c.ratio);
      EXPECT_TRUE(SameCandidates(pairwise, SuppressSortedGrid(candidates, c.w, c.h, c.ratio)));
      // The bit map, wherever it serves the candidates (not the widely scattered ones).
      std::vector<MatchCandidate> bits;
      if (SuppressSortedBits(candidates, c.w, c.h, c.ratio, bits)) {
        EXPECT_TRUE(SameCandidates(pairwise, bits));
      }
    }
  }
}

// Every placement of a template in a small image, all with the same score: the worst case of
// the threshold -1 on a flat-scored scene, where only the order of the sort decides.
TEST(SuppressOverlaps, GridWalkOnEveryPlacementWithEqualScores) {
  for (int w : {1, 2, 3, 8}) {
    for (int h : {1, 2, 5}) {
      std::vector<MatchCandidate> candidates;
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) candidates.push_back({x, y, (x * 7 + y * 3) % 4 * 0.25});
      SortByScore(candidates);
      SCOPED_TRACE(testing::Message() << w << "x" << h);
      const auto pairwise = SuppressSortedPairwise(candidates, w, h, 0.5);
      EXPECT_TRUE(SameCandidates(pairwise, SuppressSortedGrid(candidates, w, h, 0.5)));
      std::vector<MatchCandidate> bits;
      ASSERT_TRUE(SuppressSortedBits(candidates, w, h, 0.5, bits));
      EXPECT_TRUE(SameCandidates(pairwise, bits));
    }
  }
}

}  // namespace
TEST(SortByScore, EveryTeamGivesTheOneOrder) {
  // Scores in steps of 1/1000 (many ties, broken by row then column), with and without zeros of
  // both signs (one thread and the team sort keys, in which -0 reads as +0, only for lists
  // without a -0), and lists on both sides of the size from which the team sorts.
  std::mt19937 random(3);
  for (bool negativeZeros : {true, false})
    for (std::size_t n :
         {std::size_t{1000}, std::size_t{65535}, std::size_t{65536}, std::size_t{300000}}) {
      std::vector<MatchCandidate> candidates;
      for (std::size_t i = 0; i < n; ++i) {
        double score = static_cast<int>(random() % 2001) / 1000.0 - 1.0;
        if (negativeZeros && score == 0 && random() % 2 == 0)
          score = -0.0;  // equal to +0, kept as it was
        candidates.push_back(
            {static_cast<std::int32_t>(i % 1913), static_cast<std::int32_t>(i / 1913), score});
      }
      std::shuffle(candidates.begin(), candidates.end(), random);
      std::vector<MatchCandidate> expected = candidates;
      std::sort(expected.begin(), expected.end(),
                [](const MatchCandidate& a, const MatchCandidate& b) {
                  if (a.score != b.score) return a.score > b.score;
                  return a.y != b.y ? a.y < b.y : a.x < b.x;
                });
      for (std::int32_t team : {1, 2, 3, 8, 15}) {
        std::vector<MatchCandidate> sorted = candidates;
        SortByScore(sorted, team);
        // Byte for byte: the same candidates in the same order, each score's bits as they were.
        ASSERT_EQ(0, std::memcmp(expected.data(), sorted.data(), n * sizeof(MatchCandidate)))
            << n << " candidates, team of " << team << (negativeZeros ? ", with -0" : "");
      }
    }
}

}  // namespace imgseek
