// Files that make stb_image 2.27 crash, spin or exhaust memory through the library's own call:
// each must decode to nothing, and both exports must answer null.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "decode/decode_colour.h"
#include "decode/decode_gray.h"
#include "imgseek.h"
#include "support/exports_call.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {
namespace {

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A name with "_valid_WxH" marks a well-formed file that the decoder used to fault on: it must
// now decode to W x H pixels. Every other file must decode to nothing.
struct Expectation {
  bool valid = false;
  int width = 0, height = 0;
};

Expectation ExpectationOf(const std::string& name) {
  Expectation e;
  const std::size_t at = name.find("_valid_");
  if (at != std::string::npos)
    e.valid = std::sscanf(name.c_str() + at + 7, "%dx%d", &e.width, &e.height) == 2;
  return e;
}

class HostileInput : public testing::TestWithParam<std::string> {
 protected:
  Bytes file = ReadFile(std::filesystem::path(IMGSEEK_HOSTILE_INPUTS) / GetParam());
  Expectation expected = ExpectationOf(GetParam());
};

TEST_P(HostileInput, DecodesOnlyWhatIsThere) {
  ASSERT_FALSE(file.empty());
  const Image image = DecodeGray(file.data(), static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(expected.valid, static_cast<bool>(image));
  if (expected.valid) {
    EXPECT_EQ(expected.width, image.width());
    EXPECT_EQ(expected.height, image.height());
  }
}

TEST_P(HostileInput, BothExportsAnswerNull) {
  if (expected.valid) GTEST_SKIP() << "a valid image";
  const auto gray = TexturedGray(16, 12, 7);
  const Bytes valid = EncodePng(gray, 16, 12, 1);
  EXPECT_EQ(std::nullopt, Match(file, valid, 0.5)) << "as source";
  EXPECT_EQ(std::nullopt, Match(valid, file, 0.5)) << "as template";
  const CannyResult edges = Canny(file, 20, 60);
  EXPECT_TRUE(edges.null);
  EXPECT_EQ(0, edges.outLength);
}

// The colour decoder passes the same guards: the same verdict and size, and the colour search
// gives the UNDECODABLE status of the file's role (with alpha asked for, as a mask needs it).
TEST_P(HostileInput, ColourDecodeAndSearchRefuseAlike) {
  ASSERT_FALSE(file.empty());
  for (bool withAlpha : {false, true}) {
    const ColourDecodeOutcome colour =
        DecodeColourWithin(file.data(), static_cast<std::int32_t>(file.size()), 0, withAlpha);
    EXPECT_EQ(expected.valid, static_cast<bool>(colour.planes[0])) << "alpha " << withAlpha;
    if (expected.valid) {
      EXPECT_EQ(expected.width, colour.planes[2].width());
      EXPECT_EQ(expected.height, colour.planes[2].height());
    }
  }
  if (expected.valid) return;
  const auto gray = TexturedGray(16, 12, 7);
  const Bytes valid = EncodePng(gray, 16, 12, 1);
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.mode = IMGSEEK_COLOR;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  const imgseek_image fileImage = Encoded(file), validImage = Encoded(valid);
  const std::int32_t asSource =
      imgseek_search(&fileImage, &validImage, &o, &matches, &count, nullptr);
  EXPECT_TRUE(asSource == IMGSEEK_SOURCE_UNDECODABLE || asSource == IMGSEEK_SOURCE_TOO_LARGE)
      << asSource;
  o.mask_kind = IMGSEEK_MASK_ALPHA;
  const std::int32_t asTemplate =
      imgseek_search(&validImage, &fileImage, &o, &matches, &count, nullptr);
  EXPECT_TRUE(asTemplate == IMGSEEK_TEMPLATE_UNDECODABLE ||
              asTemplate == IMGSEEK_TEMPLATE_TOO_LARGE)
      << asTemplate;
  EXPECT_EQ(nullptr, matches);
}

std::vector<std::string> HostileFileNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(IMGSEEK_HOSTILE_INPUTS))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, testing::ValuesIn(HostileFileNames()), TestName);

}  // namespace
}  // namespace imgseek::test
