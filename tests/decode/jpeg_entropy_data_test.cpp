// SkipEntropyData on hand-made scans: stuffed bytes, fill bytes and restart markers stay in
// the data, any other marker ends it, a trailing 0xFF or none reaches the file's end.
#include "decode/jpeg_entropy_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace imgseek {
namespace {

struct EntropyCase {
  const char* what;
  std::vector<unsigned char> bytes;
  std::int64_t from, end;  // where the walk starts and where it stops
};

TEST(SkipEntropyData, StopsAtTheFirstMarkerThatIsNotData) {
  const EntropyCase cases[] = {
      {"no 0xFF", {0x11, 0x22, 0x33}, 0, 3},
      {"empty rest", {0x11}, 1, 1},
      {"stuffed byte, then EOI", {0x00, 0xFF, 0x00, 0x11, 0xFF, 0xD9}, 0, 4},
      {"fill bytes before a marker", {0xFF, 0xFF, 0xFF, 0xD9}, 0, 0},
      {"restart markers", {0x11, 0xFF, 0xD0, 0x22, 0xFF, 0xD7, 0x33, 0xFF, 0xC4, 0x00}, 0, 7},
      {"fill bytes before a restart", {0x11, 0xFF, 0xFF, 0xD3, 0x22, 0xFF, 0xDA}, 0, 5},
      {"0xFF last", {0x11, 0x22, 0xFF}, 0, 3},
      {"fill bytes last", {0x11, 0xFF, 0xFF}, 0, 3},
      {"a marker before the start is not seen", {0xFF, 0xD9, 0x11, 0x22, 0xFF, 0xC0}, 2, 4},
      {"a long run without 0xFF", std::vector<unsigned char>(5000, 0x7E), 0, 5000},
  };
  for (const EntropyCase& c : cases) {
    EncodedBytes in(c.bytes.data(), static_cast<std::int32_t>(c.bytes.size()));
    in.pos = c.from;
    SkipEntropyData(in);
    EXPECT_EQ(in.pos, c.end) << c.what;
  }
}

}  // namespace
}  // namespace imgseek
