// Replays the fixture cases that another build wrote with its answers (the x86-64 build's
// imgseek_write_windows_fixtures; the case list is fixture_manifest.h's) through this build's
// shared library, as a host program calls it, and compares every answer byte for byte: the
// aarch64 and portable builds must give the x86-64 bytes. Every case runs twice, on the default
// team and on one thread.
//   imgseek_replay_fixtures <fixture directory>
// Prints one line per failure and the closing line "N passed, N failed"; exits 1 on failure.
#include <omp.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "imgseek.h"
#include "windows/fixture_manifest.h"

namespace {

using Bytes = std::vector<unsigned char>;
using imgseek::fixtures::FixtureCase;

std::optional<Bytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Describe(const std::optional<Bytes>& result) {
  if (!result) return "null";
  if (result->size() > 80) return std::to_string(result->size()) + " bytes";
  return "\"" + std::string(result->begin(), result->end()) + "\"";
}

// This build's answer to one case, or nullopt for a null result; `lengthOk` tells whether the
// edge map's outLength matched its block (0 with a null one).
std::optional<Bytes> Answer(const FixtureCase& c, const Bytes& input1, const Bytes& input2, bool& lengthOk) {
  lengthOk = true;
  if (c.kind == "match") {
    char* text = MatchTemplateBytes(input1.data(), static_cast<std::int32_t>(input1.size()), input2.data(),
                                    static_cast<std::int32_t>(input2.size()), c.threshold1);
    if (text == nullptr) return std::nullopt;
    Bytes copy(text, text + std::strlen(text));
    FreeMemory(text);
    return copy;
  }
  std::int32_t length = -7;
  unsigned char* file =
      GetCannyBmp(input1.data(), static_cast<std::int32_t>(input1.size()), c.threshold1, c.threshold2, &length);
  if (file == nullptr) {
    lengthOk = length == 0;
    return std::nullopt;
  }
  lengthOk = length > 0;
  Bytes copy(file, file + (length > 0 ? length : 0));
  FreeMemory(file);
  return copy;
}

}  // namespace

int main(int argc, char** argv) {
  int passed = 0, failed = 0;
  auto check = [&](bool ok, const std::string& what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s\n", what.c_str());
    }
    return ok;
  };
  auto finish = [&] {
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
  };
  if (argc != 2) {
    std::printf("usage: %s <fixture directory>\n", argv[0]);
    check(false, "fixture directory given");
    return finish();
  }
  const std::string dir = argv[1];
  std::ifstream list(dir + "/cases.txt");
  if (!check(static_cast<bool>(list), "cases.txt readable in " + dir)) return finish();

  const int team = omp_get_max_threads();
  std::string line;
  int cases = 0;
  while (std::getline(list, line)) {
    FixtureCase c;
    // Every line is a case: one of a kind this program does not call is a failure, not a skip.
    if (!check(imgseek::fixtures::ParseCase(line, c), "case line understood: " + line)) continue;
    ++cases;
    const auto input1 = ReadWholeFile(dir + "/" + c.input1);
    const auto input2 = c.kind == "match" ? ReadWholeFile(dir + "/" + c.input2) : std::optional<Bytes>(Bytes());
    std::optional<Bytes> expected;
    const bool expectedRead = c.expected == "-" || (expected = ReadWholeFile(dir + "/" + c.expected));
    if (!check(input1 && input2 && expectedRead, c.kind + " " + c.name + ": its files are readable")) continue;
    for (int threads : {team, 1}) {
      omp_set_num_threads(threads);
      bool lengthOk = true;
      const std::optional<Bytes> got = Answer(c, *input1, *input2, lengthOk);
      check(got == expected && lengthOk, c.kind + " " + c.name + " on " + std::to_string(threads) +
                                             " threads: got " + Describe(got) +
                                             (lengthOk ? "" : " (wrong outLength)") + ", x86-64 gave " +
                                             Describe(expected));
    }
  }
  omp_set_num_threads(team);
  check(cases > 0, "the fixture directory holds cases");
  return finish();
}
