// Bit-for-bit comparison of scores and of candidate lists, for tests that hold a fast path to a
// plain one: equal doubles are not enough where -0.0, NaN or the last bit must agree.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "match/core/match_candidate.h"

namespace imgseek::test {

inline bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The same entries in the same order; stops at the first difference (wrap the call in
// ASSERT_NO_FATAL_FAILURE to stop the test there too).
inline void ExpectSameCandidates(const std::vector<MatchCandidate>& expected,
                                 const std::vector<MatchCandidate>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(expected[i].x == actual[i].x && expected[i].y == actual[i].y &&
                SameBits(expected[i].score, actual[i].score))
        << "entry " << i << ": expected " << expected[i].x << "," << expected[i].y << ","
        << expected[i].score << " got " << actual[i].x << "," << actual[i].y << ","
        << actual[i].score;
  }
}

}  // namespace imgseek::test
