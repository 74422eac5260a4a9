/*
 * Reads the case list with its files into a CaseSet, then runs single cases through the function
 * table and reports where an answer parts from the stored one. Replay picks the call by the kind
 * of the case and hands the result to CompareAnswer, which gives an empty string when both agree.
 * The images of search and edges cases point into the file bytes that the CaseSet holds, so the
 * set must outlive each replay of its cases.
 */
#include "fixture_replay.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "answer_text.h"
#include "option_description.h"

namespace fixtures = imgseek::fixtures;

namespace {

// Nullopt means that the file could not be opened; an empty file gives an empty vector, which
// counts as read.
std::optional<Bytes> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<Bytes> RunMatch(const Api& api, const LoadedCase& lc) {
  char* text =
      api.match(lc.input1.data(), static_cast<std::int32_t>(lc.input1.size()), lc.input2.data(),
                static_cast<std::int32_t>(lc.input2.size()), lc.c.threshold1);
  if (text == nullptr) return std::nullopt;
  // The text is copied up to its terminator before the library's own free function releases it.
  Bytes copy(text, text + std::strlen(text));
  api.free(text);
  return copy;
}

// The BMP, or nullopt for a null result; `lengthOk` tells whether *outLength matched.
std::optional<Bytes> RunCanny(const Api& api, const LoadedCase& lc, bool& lengthOk) {
  // The starting value -7 passes neither check below: a null result needs 0 and a file needs a
  // length above 0, so a call that never writes the length is noticed.
  std::int32_t length = -7;
  unsigned char* file = api.canny(lc.input1.data(), static_cast<std::int32_t>(lc.input1.size()),
                                  lc.c.threshold1, lc.c.threshold2, &length);
  if (file == nullptr) {
    lengthOk = length == 0;
    return std::nullopt;
  }
  lengthOk = length > 0;
  Bytes copy(file, file + (length > 0 ? length : 0));
  api.free(file);
  return copy;
}

// What the init function fills in over a struct of 0xCC bytes, as the case list writes it.
std::optional<Bytes> RunDefaults(const Api& api, const LoadedCase& lc) {
  std::string text;
  if (lc.c.kind == "search-defaults") {
    imgseek_search_options o;
    // A field that the init function leaves alone keeps the 0xCC pattern instead of a zero that
    // could pass for a default.
    std::memset(&o, 0xCC, sizeof o);
    api.searchOptionsInit(&o);
    text = fixtures::FormatSearchOptions(&o);
  } else {
    imgseek_edge_options o;
    std::memset(&o, 0xCC, sizeof o);
    api.edgeOptionsInit(&o);
    text = fixtures::FormatEdgeOptions(&o);
  }
  return Bytes(text.begin(), text.end());
}

bool IsText(const std::string& kind) { return kind != "canny" && kind != "edges"; }

std::string Describe(const std::optional<Bytes>& result, bool text) {
  if (!result) return "null";
  if (!text || result->size() > 80) return std::to_string(result->size()) + " bytes";
  return "\"" + std::string(result->begin(), result->end()) + "\"";
}

// The first line where two answers part (the text of a search, the head of an edge map).
std::string FirstDifferentLine(const Bytes& got, const Bytes& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  // Walks back from the difference to the start of its line, then forward to the line's end or 160
  // bytes. For "a\nbc" against "a\nbd" the difference is at byte 3, the line starts at 2, and "bc"
  // and "bd" are shown.
  auto line = [at](const Bytes& b) {
    std::size_t start = at;
    while (start > 0 && b[start - 1] != '\n') --start;
    std::size_t end = start;
    while (end < b.size() && b[end] != '\n' && end - start < 160) ++end;
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(start),
                       b.begin() + static_cast<std::ptrdiff_t>(end));
  };
  return "at byte " + std::to_string(at) + ": got \"" + line(got) + "\", Linux gave \"" +
         line(want) + "\"";
}

// An edge map's head line, or where its pixels first part.
std::string FirstDifferentPixel(const Bytes& got, const Bytes& want) {
  const auto headEnd = [](const Bytes& b) {
    std::size_t end = 0;
    while (end < b.size() && b[end] != '\n') ++end;
    return end;
  };
  const std::size_t head = headEnd(want);
  // The lengths are compared first because std::equal reads as many bytes from got as want's head
  // has.
  if (headEnd(got) != head ||
      !std::equal(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(head), got.begin()))
    return FirstDifferentLine(got, want);
  // Skips the newline after the head. With a head of 7 bytes the pixels start at byte 8, so a
  // difference at byte 10 is pixel 10 - 7 - 1 = 2.
  std::size_t at = head + 1;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "same size, pixel " + std::to_string(at - head - 1) + " of the map differs (" +
         std::to_string(got.size()) + " bytes, Linux " + std::to_string(want.size()) + ")";
}

}  // namespace

std::string CompareAnswer(const LoadedCase& lc, const std::optional<Bytes>& got) {
  // Two null results are equal, but null and an empty result are not.
  if (got == lc.expected) return "";
  const bool text = IsText(lc.c.kind);
  if (got && lc.expected && lc.c.kind == "search") return FirstDifferentLine(*got, *lc.expected);
  if (got && lc.expected && lc.c.kind == "edges") return FirstDifferentPixel(*got, *lc.expected);
  return "got " + Describe(got, text) + ", Linux gave " + Describe(lc.expected, text);
}

std::string Replay(const Api& api, const LoadedCase& lc) {
  const std::string& kind = lc.c.kind;
  if (kind == "search") {
    const std::string text = fixtures::RunSearch(api.search, api.free, lc.search);
    return CompareAnswer(lc, Bytes(text.begin(), text.end()));
  }
  if (kind == "edges") return CompareAnswer(lc, fixtures::RunEdges(api.edges, api.free, lc.edges));
  if (kind == "search-defaults" || kind == "edge-defaults")
    return CompareAnswer(lc, RunDefaults(api, lc));
  if (kind == "match") return CompareAnswer(lc, RunMatch(api, lc));
  bool lengthOk = true;
  const std::string diff = CompareAnswer(lc, RunCanny(api, lc, lengthOk));
  // RunCanny has set lengthOk by now. A wrong length makes the description non-empty, and so a
  // failure, even when the bytes agree.
  if (!lengthOk) return diff + " (wrong outLength)";
  return diff;
}

std::unique_ptr<CaseSet> LoadCases(const std::string& dir) {
  std::ifstream list(dir + "/cases.txt");
  if (!list) return nullptr;
  auto set = std::make_unique<CaseSet>();
  // Reads each file once, on first use. The pointers handed out stay valid while later files are
  // added, since a std::map does not move its elements.
  const fixtures::FileLookup files = [&](const std::string& name) -> const Bytes* {
    auto found = set->files.find(name);
    if (found == set->files.end()) {
      auto bytes = ReadWholeFile(dir + "/" + name);
      if (!bytes) return nullptr;
      found = set->files.emplace(name, std::move(*bytes)).first;
    }
    return &found->second;
  };
  std::string line;
  while (std::getline(list, line)) {
    LoadedCase lc;
    // One line that does not parse, an empty one included, rejects the whole list.
    if (!fixtures::ParseCase(line, lc.c)) return nullptr;
    const std::string& kind = lc.c.kind;
    if (kind == "match" || kind == "canny") {
      auto input1 = ReadWholeFile(dir + "/" + lc.c.input1);
      // A canny case has no second file; the empty vector stands in so that the null check below
      // only catches failed reads.
      auto input2 = kind == "match" ? ReadWholeFile(dir + "/" + lc.c.input2) : Bytes();
      if (!input1 || !input2) return nullptr;
      lc.input1 = std::move(*input1);
      lc.input2 = std::move(*input2);
    } else if (kind == "search") {
      if (!fixtures::BuildSearchArguments(lc.c, files, lc.search)) return nullptr;
    } else if (kind == "edges") {
      if (!fixtures::BuildEdgesArguments(lc.c, files, lc.edges)) return nullptr;
    } else {
      // The defaults: the expected answer is the options token itself.
      lc.expected = Bytes(lc.c.options.begin(), lc.c.options.end());
    }
    // With "-" a match or canny case keeps nullopt, so null is expected, and a defaults case keeps
    // the token stored above.
    if (lc.c.expected != "-") {
      lc.expected = ReadWholeFile(dir + "/" + lc.c.expected);
      if (!lc.expected) return nullptr;
    }
    set->cases.push_back(std::move(lc));
  }
  return set;
}

// Returns the first case in list order with that name; the pointer holds as long as set.cases is
// not changed.
const LoadedCase* FindCase(const CaseSet& set, const std::string& name) {
  for (const LoadedCase& lc : set.cases)
    if (lc.c.name == name) return &lc;
  return nullptr;
}
