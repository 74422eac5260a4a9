/*
 * Runs each case through the library in this process and writes its inputs, its answer and its
 * line of the case list into one directory. Input files must be registered with Input or Pixels
 * before a case names them, because the answers are computed from the bytes kept in inputs_.
 * Search and Edges also compare the newer calls with the original exports where both should agree.
 * Failures are printed and remembered while the run goes on; Finish comes last, writes the
 * collected list and returns the verdict.
 */
#include "fixture_writer.h"

#include <cstdio>
#include <fstream>

#include "case_arguments.h"
#include "option_description.h"
#include "original_answers.h"
#include "support/exports_call.h"

namespace imgseek::test {
namespace {

using fixtures::FixtureCase;
using fixtures::ImageDescription;

// The options are the defaults but for the threshold (search) or the thresholds (edges): the
// 1.1 call must then give the original export's answer.
bool DefaultsButThreshold(const imgseek_search_options& o) {
  // Starts from the defaults, takes over the caller's threshold and compares the written forms, so
  // a difference in another written field makes the result false.
  imgseek_search_options d;
  imgseek_search_options_init(&d);
  d.threshold = o.threshold;
  return fixtures::FormatSearchOptions(&d) == fixtures::FormatSearchOptions(&o);
}

bool DefaultsButThresholds(const imgseek_edge_options& o) {
  imgseek_edge_options d;
  imgseek_edge_options_init(&d);
  d.low = o.low, d.high = o.high;
  return fixtures::FormatEdgeOptions(&d) == fixtures::FormatEdgeOptions(&o);
}

}  // namespace

void FixtureWriter::Input(const std::string& file, const Bytes& bytes) {
  Write(file, bytes);
  inputs_[file] = bytes;
}

// Describes the whole registered file as encoded data; at() throws when the name was never
// registered.
ImageDescription FixtureWriter::Encoded(const std::string& file) const {
  ImageDescription d;
  d.file = file;
  d.length = static_cast<std::int64_t>(inputs_.at(file).size());
  d.format = IMGSEEK_ENCODED;
  return d;
}

ImageDescription FixtureWriter::Pixels(const std::string& file, const PixelBuffer& buffer) {
  Input(file, buffer.bytes);
  ImageDescription d;
  d.file = file;
  // The image data may start inside the buffer, so its distance from the first byte is stored and
  // a reader can apply it to its own copy: data 16 bytes in gives offset 16.
  d.offset = static_cast<const std::uint8_t*>(buffer.image.data) - buffer.bytes.data();
  d.format = buffer.image.format;
  d.width = buffer.image.width;
  d.height = buffer.image.height;
  d.stride = buffer.image.stride;
  return d;
}

void FixtureWriter::Match(const std::string& name, const std::string& source,
                          const std::string& templ, double threshold) {
  // The expected file starts as "-", which stands for a null result, and is replaced only when the
  // call returns text.
  FixtureCase c{"match", name, source, templ, threshold, 0, "-"};
  if (const auto text = test::Match(inputs_.at(source), inputs_.at(templ), threshold)) {
    c.expected = "want-" + name + ".txt";
    Write(c.expected, Bytes(text->begin(), text->end()));
  }
  Add(c);
}

void FixtureWriter::Canny(const std::string& name, const std::string& image, double t1, double t2) {
  FixtureCase c{"canny", name, image, "", t1, t2, "-"};
  const CannyResult result = test::Canny(inputs_.at(image), t1, t2);
  if (!result.null) {
    c.expected = "want-" + name + ".bmp";
    Write(c.expected, result.file);
  }
  Add(c);
}

void FixtureWriter::Search(const std::string& name, const ImageDescription& source,
                           const ImageDescription& templ, const imgseek_search_options* options,
                           std::optional<std::uint32_t> infoSize) {
  FixtureCase c;
  c.kind = "search";
  c.name = name;
  c.input1 = fixtures::FormatImage(source);
  c.input2 = fixtures::FormatImage(templ);
  c.options = fixtures::FormatSearchOptions(options);
  c.info = infoSize ? fixtures::FormatSize(*infoSize, sizeof(imgseek_search_info),
                                           fixtures::kSearchInfoFields)
                    : "-";
  c.expected = "want-" + name + ".txt";
  fixtures::SearchArguments a;
  // The arguments are built from the case after a trip through its text line, so the answer
  // belongs to the values that a reader of the list gets. A case that fails here is left out of
  // the list.
  if (!fixtures::BuildSearchArguments(
          Reread(c), [this](const std::string& f) { return Lookup(f); }, a))
    return Fail("search " + name + ": the case does not read back");
  const std::string answer = fixtures::RunSearch(&imgseek_search, &FreeMemory, a);
  Write(c.expected, Bytes(answer.begin(), answer.end()));
  Add(c);

  // Whole encoded files with default options: MatchTemplateBytes' answer.
  auto wholeFile = [this](const ImageDescription& d) {
    // The file lookup stands last because at() would throw for "-", which names no file.
    return !d.null && d.file != "-" && d.format == IMGSEEK_ENCODED && d.offset == 0 &&
           d.length == static_cast<std::int64_t>(inputs_.at(d.file).size());
  };
  if (wholeFile(source) && wholeFile(templ) &&
      (options == nullptr || DefaultsButThreshold(*options))) {
    // MatchTemplateBytes needs an explicit threshold, so null options are compared with a call at
    // 0.9.
    const double threshold = options != nullptr ? options->threshold : 0.9;
    if (SearchAsMatchText(a.source, a.templ, options) !=
        test::Match(inputs_.at(source.file), inputs_.at(templ.file), threshold))
      Fail("search " + name + " differs from MatchTemplateBytes on the same files");
  }
}

void FixtureWriter::Edges(const std::string& name, const ImageDescription& image,
                          const imgseek_edge_options* options) {
  FixtureCase c;
  c.kind = "edges";
  c.name = name;
  c.input1 = fixtures::FormatImage(image);
  c.options = fixtures::FormatEdgeOptions(options);
  c.expected = "want-" + name + ".bin";
  fixtures::EdgesArguments a;
  if (!fixtures::BuildEdgesArguments(
          Reread(c), [this](const std::string& f) { return Lookup(f); }, a))
    return Fail("edges " + name + ": the case does not read back");
  Write(c.expected, fixtures::RunEdges(&imgseek_edges, &FreeMemory, a));
  Add(c);

  // A whole encoded file with the zero border and default options: GetCannyBmp's pixels.
  const bool wholeFile = !image.null && image.file != "-" && image.format == IMGSEEK_ENCODED &&
                         image.offset == 0 &&
                         image.length == static_cast<std::int64_t>(inputs_.at(image.file).size());
  if (wholeFile && (options == nullptr || DefaultsButThresholds(*options))) {
    // Null options are compared with GetCannyBmp called at 50 and 150.
    const double low = options != nullptr ? options->low : 50,
                 high = options != nullptr ? options->high : 150;
    if (!(EdgesMap(a.image, options) == CannyBmpMap(inputs_.at(image.file), low, high)))
      Fail("edges " + name + " differs from GetCannyBmp's pixels on the same file");
  }
}

void FixtureWriter::Defaults() {
  imgseek_search_options search;
  imgseek_search_options_init(&search);
  // The expected field stays "-" because the options token in the line is itself the answer to
  // compare with.
  Add(FixtureCase{"search-defaults", "init", "", "", 0, 0, "-",
                  fixtures::FormatSearchOptions(&search)});
  imgseek_edge_options edges;
  imgseek_edge_options_init(&edges);
  Add(FixtureCase{"edge-defaults", "init", "", "", 0, 0, "-", fixtures::FormatEdgeOptions(&edges)});
}

bool FixtureWriter::Finish() {
  std::ofstream out(dir_ + "/cases.txt", std::ios::binary);
  out << manifest_;
  // Closing flushes the stream, so good() below also covers a write that fails only at the end.
  out.close();
  std::printf("%d cases written to %s\n", cases_, dir_.c_str());
  return ok_ && out.good();
}

// Returns null for an unregistered name, which makes building the arguments fail. Images built
// from the result point into inputs_ and not into a copy.
const Bytes* FixtureWriter::Lookup(const std::string& file) const {
  const auto found = inputs_.find(file);
  return found == inputs_.end() ? nullptr : &found->second;
}

void FixtureWriter::Write(const std::string& file, const Bytes& bytes) {
  // Answer files are named after the case alone, so a match and a search case both called "a"
  // would share want-a.txt. The clash is recorded as a failure, and the write still goes ahead.
  if (!written_.insert(file).second) Fail(file + " written twice");
  std::ofstream out(dir_ + "/" + file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out.good()) Fail("cannot write " + file);
}

void FixtureWriter::Add(const FixtureCase& c) {
  manifest_ += fixtures::FormatCase(c) + "\n";
  ++cases_;
}

// Formats and parses the case as a replay would. A search name with a space in it yields one token
// too many, which ParseCase refuses; the failure is recorded and the partly filled case returned.
FixtureCase FixtureWriter::Reread(const FixtureCase& c) {
  FixtureCase read;
  if (!fixtures::ParseCase(fixtures::FormatCase(c), read))
    Fail("case " + c.name + " does not parse");
  return read;
}

// Does not stop the run, so several failures can show up at once; the cleared flag makes Finish
// return false.
void FixtureWriter::Fail(const std::string& what) {
  std::fprintf(stderr, "FAIL %s\n", what.c_str());
  ok_ = false;
}

}  // namespace imgseek::test
