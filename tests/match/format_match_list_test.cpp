/*
 * Checks the text of a candidate list, entries of "x,y,score" with four decimals joined by bars,
 * against literal strings and against snprintf. The text form is compared directly, while the
 * block form is also copied into a string and then released. The locale test changes LC_NUMERIC
 * for the whole process and puts "C" back on both ways out, because the snprintf comparison
 * expects a full stop.
 */
#include "match/output/format_match_list.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "base/result_block.h"

namespace imgseek {
namespace {

TEST(FormatMatchList, EntriesJoinedBestFirst) {
  struct Case {
    std::vector<MatchCandidate> survivors;
    std::string text;
  };
  const Case cases[] = {
      {{{12, 40, 0.98765432}, {100, 7, 0.91}}, "12,40,0.9877|100,7,0.9100"},
      {{{0, 0, 1.0}}, "0,0,1.0000"},
      {{{1, 0, -1.0}}, "1,0,-1.0000"},
      {{{5, 6, -0.00001}}, "5,6,-0.0000"},
      {{{5, 6, 0.0}}, "5,6,0.0000"},
      {{{2147483647, 2147483647, 0.00015}}, "2147483647,2147483647,0.0001"},  // just below the tie
      {{{7, 8, 0.99995}}, "7,8,1.0000"},                                      // just above it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.text, FormatMatchListText(c.survivors));
    char* block = FormatMatchList(c.survivors);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(c.text, std::string(block));
    ReleaseResultBlock(block);
  }
  EXPECT_EQ(nullptr, FormatMatchList({}));
}

TEST(FormatMatchList, RoundsExactlyAsPrintfInTheCLocale) {
  // The state must start nonzero, since the shifts and xors would keep zero at zero; a fixed start
  // repeats the same scores on each run.
  std::uint64_t state = 88172645463325252ull;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Values near four-decimal ties, across [-1, 1].
    const double score =
        static_cast<double>(static_cast<std::int64_t>(state % 40001) - 20000) / 20000.0 +
        ((state >> 40) % 3 == 0 ? 0.00005 : 0.0);
    char expected[64];
    // A remainder of 20001 gives 0.00005, a tie that binary cannot hold exactly, so the last digit
    // depends on the stored double.
    std::snprintf(expected, sizeof expected, "3,4,%.4f", score);
    ASSERT_EQ(expected, FormatMatchListText({{3, 4, score}})) << score;
  }
}

TEST(FormatMatchList, DecimalPointIsAFullStopInAnyLocale) {
  // Only meaningful under a locale whose printf writes a decimal comma.
  bool comma = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_NUMERIC, name) == nullptr) continue;
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    if (std::string(probe) == "0,5") {
      comma = true;
      break;
    }
  }
  if (!comma) {
    // A listed locale may have been set without writing a comma, so it is undone before the skip
    // leaves the test.
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  const std::string text = FormatMatchListText({{1, 2, 0.5}});
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ("1,2,0.5000", text);
}

}  // namespace
}  // namespace imgseek
