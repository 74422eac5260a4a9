/*
 * Carries the template search from argument list to exit status. RunMatch turns the arguments into
 * a MatchOptions, loads the source, the templates and the mask file if one is named, and copies
 * the settings into one SearchRequest; one template is searched there, several go through
 * RunSeveral with the same request. ExplainFailure looks at each answer first and throws unless
 * the status is found or not found, so the printing steps work only on completed searches. Results
 * go to standard output as text or JSON, and the reason for a miss goes to standard error.
 */
#include "match_command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "annotate.h"
#include "command_line.h"
#include "decoded_image.h"
#include "explain.h"
#include "file_io.h"
#include "library_calls.h"
#include "match_list.h"
#include "picture_files.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

// Kept as text so the default takes the same parse as a typed value and ExplainMiss can quote it
// in the same form, 0.9.
constexpr const char* kDefaultThreshold = "0.9";

// Defaults and exit codes are written out here by hand, so a change to kDefaultThreshold or to the
// option table in RunMatch has to be repeated in this text.
constexpr const char* kHelp =
    "Usage: imgseek match SOURCE TEMPLATE [TEMPLATE...] [options]\n"
    "\n"
    "Finds where TEMPLATE occurs inside SOURCE (one of them may be '-' for standard input) and\n"
    "prints the library's match list, best first:  x,y,score|x,y,score|...\n"
    "With several templates SOURCE is decoded once; each template's line starts with its name\n"
    "(TEMPLATE: x,y,score|...), and each JSON hit carries its \"template\".\n"
    "x and y are the template's top-left corner in SOURCE, row 0 at the top. Scores are\n"
    "normalised cross-correlation on grey pixels, -1 to 1; an exact copy scores 1.0000.\n"
    "Placements that overlap a better one by more than half the template's area are dropped.\n"
    "\n"
    "Options:\n"
    "  --threshold T       lowest score reported (default 0.9; 0.8 to 0.95 suits screenshots)\n"
    "  --limit N           report at most the N best matches\n"
    "  --region X,Y,W,H    search only that rectangle of SOURCE (coordinates stay SOURCE's)\n"
    "  --threads N         use at most N threads (default, and 0: all processors)\n"
    "  --color             compare colour (R, G and B each) rather than grey\n"
    "  --mask [FILE]       let only some template pixels take part: those with alpha of 128 or\n"
    "                      more, or with FILE (after SOURCE and TEMPLATE, or --mask=FILE), the\n"
    "                      non-zero pixels of a grey image of the template's size\n"
    "  --scales LIST       also try the template resized by each factor, e.g. 0.8,1,1.25,1.5\n"
    "                      (0.1 to 10), for screens at another scale; JSON gives each hit's scale\n"
    "  --format text|json  text (default) or "
    "[{\"x\":..,\"y\":..,\"width\":..,\"height\":..,\"score\":..}]\n"
    "  --annotate OUT      also write a copy of SOURCE with each match framed and labelled\n"
    "                      with its rank and score; .png, .bmp or .jpg by OUT's extension\n"
    "  -h, --help          show this help\n"
    "\n"
    "Exit status: 0 something found, 1 nothing found, 2 error.\n";

// The command line after ParseMatchOptions has checked it. The threshold is held twice, as text
// for messages and as a number for the search. An empty scales means --scales was absent, which
// also decides whether JSON hits carry a scale.
struct MatchOptions {
  std::string sourcePath;
  std::vector<std::string> templatePaths;
  std::string thresholdText = kDefaultThreshold;
  double threshold = 0.9;
  // Unset when --limit is absent; RunMatch passes that on as 0.
  std::optional<int> limit;
  bool json = false;
  // Set only after the extension and overwrite checks have passed, so its presence alone tells the
  // later steps to write a picture.
  std::optional<std::string> annotatePath;
  std::optional<Region> region;
  int threads = 0;
  bool colour = false;
  bool mask = false;
  std::string maskPath;  // empty: the template's alpha
  std::vector<double> scales;
};

// Runs before RunMatch reads any file, so a bad option ends the run without a search. Each
// values.at() is guarded by Has(), because at() throws for a key that is not there.
MatchOptions ParseMatchOptions(const ParsedArgs& parsed) {
  MatchOptions options;
  if (parsed.positional.size() < 2) {
    throw UsageError("match needs SOURCE and TEMPLATE, got " +
                     std::to_string(parsed.positional.size()) + " file name(s)");
  }
  options.sourcePath = parsed.positional[0];
  // Every name after the first is a template, in the order given: a.png b.png c.png makes a.png
  // the source and the other two templates. The size check above leaves at least one, which
  // RunMatch needs for templates.front().
  options.templatePaths.assign(parsed.positional.begin() + 1, parsed.positional.end());
  // Standard input can be read through only once, so a second "-" among the names would have
  // nothing left to read.
  if (std::count(parsed.positional.begin(), parsed.positional.end(), "-") > 1) {
    throw UsageError("only one of SOURCE and TEMPLATE can come from standard input");
  }
  if (parsed.Has("--threshold")) options.thresholdText = parsed.values.at("--threshold");
  // The default text is parsed here too, so the number and the text quoted in messages cannot
  // drift apart.
  options.threshold = ParseFiniteNumber("--threshold", options.thresholdText);
  if (parsed.Has("--limit"))
    options.limit = ParsePositiveCount("--limit", parsed.values.at("--limit"));
  if (parsed.Has("--format")) {
    const std::string& format = parsed.values.at("--format");
    if (format != "text" && format != "json") {
      throw UsageError("--format is text or json, not '" + format + "'");
    }
    options.json = format == "json";
  }
  if (parsed.Has("--region"))
    options.region = ParseRegion("--region", parsed.values.at("--region"));
  if (parsed.Has("--threads"))
    options.threads = ParseThreadCount("--threads", parsed.values.at("--threads"));
  options.colour = parsed.Has("--color");
  options.mask = parsed.Has("--mask");
  // A bare --mask must have an entry in values as well, or at() would throw; its empty text then
  // selects the template's alpha in RunMatch.
  if (options.mask) options.maskPath = parsed.values.at("--mask");
  if (parsed.Has("--scales"))
    options.scales = ParseScaleList("--scales", parsed.values.at("--scales"));
  if (parsed.Has("--annotate")) {
    const std::string& path = parsed.values.at("--annotate");
    // The match list goes to standard output; the picture there too would corrupt both.
    if (path == "-")
      throw UsageError(
          "--annotate - would write the picture into standard output, where the match list goes; "
          "give it a file name");
    // Called only for its exception: an extension such as .gif is refused now rather than after a
    // long search. WriteAnnotated asks again for the format itself.
    FormatForPath("--annotate", path, PictureFormat::Png);
    // The mask file counts as an input too, so the annotated copy cannot replace it any more than
    // the source or a template.
    std::vector<std::string> inputs = {options.sourcePath};
    inputs.insert(inputs.end(), options.templatePaths.begin(), options.templatePaths.end());
    if (!options.maskPath.empty()) inputs.push_back(options.maskPath);
    RefuseOverwritingInputs("--annotate", path, inputs);
    options.annotatePath = path;
  }
  return options;
}

// A file name as a JSON string.
std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test for
    // control characters below; as unsigned it is 195 and gets copied.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\', out += c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      // Bytes from 0x80 up pass through unchanged, so a UTF-8 name stays UTF-8 in the output.
      out += c;
    }
  }
  return out + "\"";
}

// `templates` (several templates only): each hit's template name, first in its object.
void PrintJson(const std::vector<Hit>& hits, bool withScale,
               const std::vector<std::string>* templates = nullptr) {
  // The whole list is built in memory and written with one call. No hits give "[]". A hit at 12,40
  // of size 32 x 16 scoring 0.9731 becomes {"x":12,"y":40,"width":32,"height":16,"score":0.9731}.
  std::string out = "[";
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (i > 0) out += ",";
    out += "{";
    // The names run parallel to the hits, one per hit and not one per template, so the caller must
    // pass a list at least as long as hits.
    if (templates != nullptr) out += "\"template\":" + JsonString((*templates)[i]) + ",";
    // The score keeps the library's four decimals, which is a valid JSON number.
    out += "\"x\":" + std::to_string(hits[i].x) + ",\"y\":" + std::to_string(hits[i].y) +
           ",\"width\":" + std::to_string(hits[i].width) +
           ",\"height\":" + std::to_string(hits[i].height) + ",\"score\":" + hits[i].score;
    // %g drops trailing zeros, so factors 1 and 1.25 print as 1 and 1.25.
    if (withScale) {
      char scale[32];
      std::snprintf(scale, sizeof scale, "%g", hits[i].scale);
      out += std::string(",\"scale\":") + scale;
    }
    out += "}";
  }
  out += "]\n";
  std::fputs(out.c_str(), stdout);
}

// Draws on a fresh decode of the bytes already in memory, so a source from standard input need not
// be read again. Any failure here throws InputError before WriteOutput is reached, leaving the
// output file untouched.
void WriteAnnotated(const std::string& path, const InputFile& source,
                    const std::vector<Hit>& hits) {
  std::optional<Picture> picture = DecodeForDrawing(source.bytes);
  if (!picture) throw InputError(source.label + " is not an image this library can decode");
  DrawHits(*picture, hits);
  const std::vector<unsigned char> file =
      EncodePicture(*picture, FormatForPath("--annotate", path, PictureFormat::Png));
  // EncodePicture reports failure as an empty result, which must not be written out as an empty
  // file.
  if (file.empty()) throw InputError("cannot encode the annotated picture for '" + path + "'");
  WriteOutput(path, file);
}

// The message for a failing status, from what the library says: nothing is asked twice.
void ExplainFailure(const SearchAnswer& answer, const InputFile& source, const InputFile& templ,
                    bool masked) {
  // Returns only for found and not found; every other status ends in a throw, so callers need no
  // check of their own afterwards.
  const imgseek_search_info& info = answer.info;
  switch (answer.status) {
    case IMGSEEK_OK:
    case IMGSEEK_NOT_FOUND: return;
    case IMGSEEK_INVALID_ARGUMENT:
      // One status covers a mask that does not fit and a region outside the source; whether a mask
      // is in use picks the wording.
      if (masked)
        throw InputError(
            "the mask does not fit " + templ.label + " (" + info.reason +
            "): a mask file must be a " +
            "grey image of the template's size with some pixel above 0, and --mask alone needs a " +
            "template with alpha (some of it at 128 or more)");
      throw InputError("the region lies outside " + source.label + " (" +
                       std::to_string(info.source_width) + " x " +
                       std::to_string(info.source_height) + ")");
    case IMGSEEK_TEMPLATE_LARGER:
      // The library's reason names the region when there is one, not the whole source.
      if (std::strncmp(info.reason, "region", 6) == 0)
        throw InputError("template " + templ.label + " does not fit the --region: " + info.reason);
      throw InputError("template " + templ.label + " (" + std::to_string(info.template_width) +
                       " x " + std::to_string(info.template_height) + ") is larger than source " +
                       source.label + " (" + std::to_string(info.source_width) + " x " +
                       std::to_string(info.source_height) + ")");
    default: break;
  }
  // Picks the file to blame for the two pairs of statuses tested below, undecodable and too large.
  // The last throw, for any other status, names no file.
  const InputFile& which =
      answer.status == IMGSEEK_TEMPLATE_UNDECODABLE || answer.status == IMGSEEK_TEMPLATE_TOO_LARGE
          ? templ
          : source;
  if (answer.status == IMGSEEK_SOURCE_UNDECODABLE || answer.status == IMGSEEK_TEMPLATE_UNDECODABLE)
    throw InputError(NotDecodable(which.label, info.reason));
  // The ceiling depends on the pointer size of the build: 134217728 pixels (2 to the 27th) with
  // 64-bit pointers, 33554432 (2 to the 25th) with smaller ones. The figures are repeated here, so
  // they must follow the library's.
  if (answer.status == IMGSEEK_SOURCE_TOO_LARGE || answer.status == IMGSEEK_TEMPLATE_TOO_LARGE)
    throw InputError(which.label + " has more pixels than the library's ceiling of " +
                     std::to_string(sizeof(void*) >= 8 ? 134217728 : 33554432) + " pixels");
  throw InputError(std::string("the library refused the search: ") +
                   imgseek_status_text(answer.status));
}

// Why a template found nothing, on standard error.
void ExplainMiss(const SearchAnswer& answer, const InputFile& source, const InputFile& templ,
                 const MatchOptions& options) {
  // A best score of NaN fails this comparison and the next one and so reaches the last branch.
  // With a threshold of 0 or below, a best score of 0 is reported by the second branch with its
  // position.
  if (answer.info.best_score == 0.0 && options.threshold > 0.0) {
    // A template whose pixels are all alike (every 1 x 1 template) correlates with nothing:
    // it scores 0 wherever the window varies.
    std::fprintf(
        stderr,
        "imgseek: %s is flat (all its pixels alike): it scores 0 everywhere and cannot match "
        "at any threshold above 0\n",
        templ.label.c_str());
  } else if (answer.info.best_score == answer.info.best_score) {
    // Only NaN differs from itself, so this branch has a real score to print. With threshold 0.9
    // and a best of 0.87312 at 12,40 it reports "scores 0.9 or more (best 0.8731 at 12,40)".
    std::fprintf(stderr,
                 "imgseek: no placement of %s in %s scores %s or more (best %.4f at %d,%d)\n",
                 templ.label.c_str(), source.label.c_str(), options.thresholdText.c_str(),
                 answer.info.best_score, answer.info.best_x, answer.info.best_y);
  } else {
    std::fprintf(stderr,
                 "imgseek: no placement of %s in %s scores %s or more (no placement could be "
                 "scored: the source is flat)\n",
                 templ.label.c_str(), source.label.c_str(), options.thresholdText.c_str());
  }
}

// Several templates: the source decoded once, each template searched in turn. Text gives a line
// per template, its name first; JSON one list of every hit, each with its template's name. A
// template that cannot be searched ends the run with its error and nothing on standard output.
int RunSeveral(const MatchOptions& options, const SearchRequest& request, const InputFile& source,
               const std::vector<InputFile>& templates) {
  // Holds pointers into templates to avoid copying the file contents, so that vector must stay
  // unchanged until the searches are done.
  std::vector<const std::vector<unsigned char>*> files;
  for (const InputFile& templ : templates) files.push_back(&templ.bytes);
  const std::vector<SearchAnswer> answers = CallSourceSearches(source.bytes, files, request);
  // Checks all answers before the loop below prints or collects anything, so a failure in the last
  // template is not preceded by miss messages for earlier ones.
  for (std::size_t i = 0; i < answers.size(); ++i)
    ExplainFailure(answers[i], source, templates[i], options.mask);
  std::vector<Hit> every;
  std::vector<std::string> names;
  std::string text;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const std::vector<Hit> hits = HitsOf(answers[i].matches);
    if (answers[i].status == IMGSEEK_NOT_FOUND)
      ExplainMiss(answers[i], source, templates[i], options);
    // A template without hits still gets its line, ending at the colon. Two templates may give
    // "a.png: 12,40,0.9731|80,40,0.9120" and then "b.png:".
    text += options.templatePaths[i] + ":" + (hits.empty() ? "" : " " + MatchListText(hits)) + "\n";
    every.insert(every.end(), hits.begin(), hits.end());
    // Repeats the name once per hit to keep names in step with every: two hits for a.png and one
    // for b.png give a.png, a.png, b.png. Hits stay grouped by template and are not re-sorted by
    // score across templates.
    names.insert(names.end(), hits.size(), options.templatePaths[i]);
  }
  // The picture comes before any output, so a failure to write it leaves standard output empty.
  if (options.annotatePath) WriteAnnotated(*options.annotatePath, source, every);
  if (options.json) PrintJson(every, !options.scales.empty(), &names);
  else std::fputs(text.c_str(), stdout);
  // A single hit from any template is enough for kFound, even when others missed.
  return every.empty() ? kNothingFound : kFound;
}

}  // namespace

int RunMatch(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {{"--threshold", "", true},
                                             {"--limit", "", true},
                                             {"--format", "", true},
                                             {"--annotate", "", true},
                                             {"--region", "", true},
                                             {"--threads", "", true},
                                             {"--color", "", false},
                                             {"--mask", "", false, true, 2},
                                             {"--scales", "", true},
                                             {"--help", "-h", false}});
  // Tested before ParseMatchOptions, which would otherwise reject a lone --help for its missing
  // file names.
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  const MatchOptions options = ParseMatchOptions(parsed);
  const InputFile source = ReadInput(options.sourcePath);
  std::vector<InputFile> templates;
  for (const std::string& path : options.templatePaths) templates.push_back(ReadInput(path));

  // All inputs are read and checked before the first search, so a bad last template costs no
  // search time.
  RequirePassable(source);
  for (const InputFile& templ : templates) RequirePassable(templ);
  SearchRequest request;
  request.threshold = options.threshold;
  request.limit = options.limit.value_or(0);
  request.threads = options.threads;
  if (options.region) {
    request.region = true;
    request.regionX = options.region->x, request.regionY = options.region->y;
    request.regionWidth = options.region->width, request.regionHeight = options.region->height;
  }
  request.colour = options.colour;
  request.scales = options.scales;
  // Declared out here because the request points to maskImage and maskImage points into
  // maskPixels. Both must outlive the search calls below, and maskPixels must not be resized once
  // its address is taken.
  std::vector<unsigned char> maskPixels;
  imgseek_image maskImage{};
  // A mask comes either from the template's alpha or from a file; these two tests exclude each
  // other, so only one of the two request fields is set.
  if (options.mask && options.maskPath.empty()) request.alphaMask = true;
  if (options.mask && !options.maskPath.empty()) {
    const InputFile maskFile = ReadInput(options.maskPath);
    const ImageSize size =
        RequireDecodable(maskFile);  // the library's decoder vouches for it first
    maskPixels = DecodeGrey(maskFile.bytes);
    maskImage = {maskPixels.data(), 0, IMGSEEK_GRAY8, size.width, size.height, 0};
    request.maskImage = &maskImage;
  }
  if (templates.size() > 1) return RunSeveral(options, request, source, templates);
  const InputFile& templ = templates.front();
  const SearchAnswer answer = CallSearch(source.bytes, templ.bytes, request);
  ExplainFailure(answer, source, templ, options.mask);
  // In text form a miss leaves standard output empty; in JSON it is an empty list. With --annotate
  // a copy of the source is still written, with no hits to draw.
  if (answer.status == IMGSEEK_NOT_FOUND) {
    if (options.json) std::fputs("[]\n", stdout);
    ExplainMiss(answer, source, templ, options);
    if (options.annotatePath) WriteAnnotated(*options.annotatePath, source, {});
    return kNothingFound;
  }

  const std::vector<Hit> hits = HitsOf(answer.matches);
  // The picture first: if it cannot be written, the run fails with nothing on standard output.
  if (options.annotatePath) WriteAnnotated(*options.annotatePath, source, hits);
  if (options.json) {
    PrintJson(hits, !options.scales.empty());
  } else {
    std::printf("%s\n", MatchListText(hits).c_str());
  }
  return kFound;
}

}  // namespace imgseek::tool
