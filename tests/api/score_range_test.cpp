// Scores of the 1.1 interface stay within [-1, 1] and are compared with the threshold as
// reported: an exact copy, whose score is computed as 1 or a rounding or two past it, scores 1
// and is kept at any threshold up to 1 and at none above; an inverted copy scores -1 and is kept
// at threshold -1. Over many random templates, in the grey search and in the search modes, and
// for best_score too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "imgseek.h"

namespace imgseek::test {
namespace {

struct Picture {
  int width = 0, height = 0, channels = 1;
  std::vector<std::uint8_t> bytes;
  imgseek_image Image() const {
    imgseek_image image{};
    image.data = bytes.data();
    image.format = channels == 1 ? IMGSEEK_GRAY8 : IMGSEEK_RGB24;
    image.width = width, image.height = height;
    return image;
  }
};

std::uint32_t Next(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// A random template of 4 x 4 to 27 x 27 pixels and a source that holds it, or its inverse, at
// (3, 2) on a random background of 3 pixels more each way; the template has variance.
struct Scene {
  Picture templ, source;
};

Scene MakeScene(std::uint32_t seed, int channels, bool inverted) {
  std::uint32_t state = seed * 2654435761u + 1;
  Scene s;
  s.templ.channels = s.source.channels = channels;
  s.templ.width = 4 + static_cast<int>(Next(state) % 24),
  s.templ.height = 4 + static_cast<int>(Next(state) % 24);
  s.source.width = s.templ.width + 6, s.source.height = s.templ.height + 5;
  s.templ.bytes.resize(static_cast<std::size_t>(s.templ.width) * s.templ.height * channels);
  for (std::uint8_t& b : s.templ.bytes) b = static_cast<std::uint8_t>(Next(state));
  s.source.bytes.resize(static_cast<std::size_t>(s.source.width) * s.source.height * channels);
  for (std::uint8_t& b : s.source.bytes) b = static_cast<std::uint8_t>(Next(state));
  const std::size_t rowBytes = static_cast<std::size_t>(s.templ.width) * channels;
  for (int y = 0; y < s.templ.height; ++y)
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const std::uint8_t t = s.templ.bytes[y * rowBytes + i];
      s.source.bytes[(static_cast<std::size_t>(y + 2) * s.source.width + 3) * channels + i] =
          inverted ? static_cast<std::uint8_t>(255 - t) : t;
    }
  return s;
}

struct Answer {
  std::int32_t status = -1;
  std::vector<imgseek_match> matches;
  imgseek_search_info info{};
};

Answer Search(const Scene& s, imgseek_search_options o) {
  Answer a;
  a.info.size = sizeof a.info;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  const imgseek_image source = s.source.Image(), templ = s.templ.Image();
  a.status = imgseek_search(&source, &templ, &o, &matches, &count, &a.info);
  if (matches != nullptr) a.matches.assign(matches, matches + count);
  FreeMemory(matches);
  return a;
}

// The copy's entry, or null.
const imgseek_match* CopyIn(const Answer& a) {
  for (const imgseek_match& m : a.matches)
    if (m.x == 3 && m.y == 2) return &m;
  return nullptr;
}

struct ModeRow {
  const char* what;
  int channels;
  std::int32_t mode;
  bool scaled;  // scales {1}: the scaled search's path, the same answers
};

const ModeRow kModes[] = {
    {"grey", 1, IMGSEEK_GRAY, false},
    {"colour", 3, IMGSEEK_COLOR, false},
    {"grey at scale 1", 1, IMGSEEK_GRAY, true},
};

constexpr int kCopies = 300;

imgseek_search_options Options(const ModeRow& row, double threshold) {
  static const double one = 1.0;
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = threshold;
  o.max_overlap = 1.0;  // nothing dropped: the copy is listed whatever scores beside it
  o.mode = row.mode;
  if (row.scaled) o.scales = &one, o.scale_count = 1;
  return o;
}

TEST(ScoreRange, InvertedCopiesScoreMinusOneAndAreFoundAtThresholdMinusOne) {
  for (const ModeRow& row : kModes) {
    int missing = 0;
    for (int seed = 0; seed < kCopies; ++seed) {
      const Answer a = Search(MakeScene(static_cast<std::uint32_t>(seed), row.channels, true),
                              Options(row, -1.0));
      ASSERT_EQ(IMGSEEK_OK, a.status) << row.what << ", seed " << seed;
      for (const imgseek_match& m : a.matches)
        ASSERT_TRUE(m.score >= -1.0 && m.score <= 1.0)
            << row.what << ", seed " << seed << ": " << m.score;
      ASSERT_TRUE(a.info.best_score >= -1.0 && a.info.best_score <= 1.0)
          << row.what << ", seed " << seed;
      const imgseek_match* copy = CopyIn(a);
      if (copy == nullptr) {
        ++missing;
        continue;
      }
      EXPECT_NEAR(-1.0, copy->score, 1e-12) << row.what << ", seed " << seed;
    }
    EXPECT_EQ(0, missing) << row.what << ": inverted copies missing of " << kCopies;
  }
}

TEST(ScoreRange, ExactCopiesScoreAtMostOneAndNoneReachesAThresholdAboveOne) {
  const double justAboveOne = std::nextafter(1.0, 2.0);
  for (const ModeRow& row : kModes) {
    for (int seed = 0; seed < kCopies; ++seed) {
      const Scene scene = MakeScene(static_cast<std::uint32_t>(seed), row.channels, false);
      const Answer a = Search(scene, Options(row, 0.5));
      ASSERT_EQ(IMGSEEK_OK, a.status) << row.what << ", seed " << seed;
      const imgseek_match* copy = CopyIn(a);
      ASSERT_NE(nullptr, copy) << row.what << ", seed " << seed;
      EXPECT_NEAR(1.0, copy->score, 1e-12) << row.what << ", seed " << seed;
      for (const imgseek_match& m : a.matches)
        ASSERT_TRUE(m.score >= -1.0 && m.score <= 1.0)
            << row.what << ", seed " << seed << ": " << m.score;
      EXPECT_LE(a.info.best_score, 1.0) << row.what << ", seed " << seed;
      const Answer above = Search(scene, Options(row, justAboveOne));
      EXPECT_EQ(IMGSEEK_NOT_FOUND, above.status) << row.what << ", seed " << seed;
      EXPECT_LE(above.info.best_score, 1.0)
          << row.what << ", seed " << seed << ": best_score on a miss";
    }
  }
}

}  // namespace
}  // namespace imgseek::test
