// Hysteresis tracing over hand-made class maps.
#include <gtest/gtest.h>

#include <vector>

#include "reference/trace_hysteresis.h"

namespace imgseek::test {
namespace {

// Checks that tracing keeps strong pixels and the weak ones connected to them, and drops the rest.
// The row-major maps hold 0 for none, 1 for weak and 2 for strong; growth starts at strong pixels
// and passes to all eight neighbours. The outer ring neither starts nor carries an edge. Small
// maps run from a table of Case entries, and one very wide map covers coordinates beyond 16 bits.
struct Case {
  const char* what;
  int w, h;
  std::vector<std::uint8_t> classes;
  std::vector<std::uint8_t> edges;  // 1 where 255 is expected
};

TEST(TraceHysteresis, Table) {
  // In the first map the seed (1,1) reaches (2,1), (3,2), (4,3), (5,2) and (5,1) in turn, three of
  // these steps being diagonal. The weak pixel (1,3) touches none of them and is dropped.
  const Case cases[] = {
      {"worked example 7 x 5",
       7,
       5,
       {0, 0, 0, 0, 0, 0, 0,  //
        0, 2, 1, 0, 0, 1, 0,  //
        0, 0, 0, 1, 0, 1, 0,  //
        0, 1, 0, 0, 1, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0,  //
        0, 1, 1, 0, 0, 1, 0,  //
        0, 0, 0, 1, 0, 1, 0,  //
        0, 0, 0, 0, 1, 0, 0,  //
        0, 0, 0, 0, 0, 0, 0}},
      {"no strong pixel: nothing",
       4,
       4,
       {0, 0, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a diagonal touch joins",
       4,
       4,
       {0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
      {"groups touching only through the outer column stay apart",
       4,
       5,
       {0, 0, 0, 0,  //
        0, 0, 2, 1,  //
        0, 0, 0, 1,  //
        0, 0, 1, 1,  //
        0, 0, 0, 0},
       {0, 0, 0, 0,  //
        0, 0, 1, 0,  //
        0, 0, 0, 0,  //
        0, 0, 0, 0,  //
        0, 0, 0, 0}},
      {"strong pixels on the outer ring are not seeds",
       3,
       3,
       {2, 2, 2, 2, 1, 2, 2, 2, 2},
       {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"below 3 pixels: no interior", 2, 3, {2, 2, 2, 2, 2, 2}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> classes = c.classes;
    // The 99 shows that every entry gets written, zeros and ring included, even when the map has
    // no interior.
    std::vector<std::uint8_t> edges(classes.size(), 99);  // whatever it held before
    TraceHysteresis(c.w, c.h, classes.data(), edges.data());
    for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_EQ(c.edges[i] ? 255 : 0, edges[i]) << i;
  }
}

TEST(TraceHysteresis, ImagesBeyond32767PixelsTraceLikeAnyOther) {
  // A weak line along row 3 of a 40,000 x 8 map with a single strong pixel far to the right:
  // the whole line, both sides of coordinate 32,767, becomes edge.
  const int w = 40000, h = 8;
  std::vector<std::uint8_t> classes(static_cast<std::size_t>(w) * h);
  for (int x = 1; x < w - 1; ++x) classes[3 * w + x] = 1;
  classes[3 * w + 39990] = 2;
  // Row 4 is empty, so this seed cannot join the line in row 3 and must be found by itself.
  classes[5 * w + 35000] = 2;  // a lone seed beyond 32,767
  std::vector<std::uint8_t> edges(classes.size());
  TraceHysteresis(w, h, classes.data(), edges.data());
  int marked = 0;
  for (int x = 1; x < w - 1; ++x) marked += edges[3 * w + x] == 255;
  // The line spans x = 1 to w - 2, which is 39,998 pixels, all reached from the one seed at
  // 39,990.
  EXPECT_EQ(w - 2, marked);
  EXPECT_EQ(255, edges[5 * w + 35000]);
  EXPECT_EQ(0, edges[3 * w]);
  EXPECT_EQ(0, edges[3 * w + w - 1]);
}

}  // namespace
}  // namespace imgseek::test
