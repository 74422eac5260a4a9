/*
 * Turns parsed options into repeated searches of the screen for one template. ParseScreenSearch
 * fills the options, the ScreenSearch constructor loads the template and mask once, and Run takes
 * a fresh grab each time and searches it. Run shifts positions from the grab's coordinates to the
 * desktop's, and Report shifts them back for drawing on the annotated picture. The options are
 * held by reference and must outlive the search.
 */
#include "screen_search.h"

#include <cstdio>
#include <memory>

#include "annotate.h"
#include "decoded_image.h"
#include "explain.h"
#include "picture_files.h"
#include "tool_error.h"

namespace imgseek::tool {

std::vector<OptionSpec> ScreenSearchSpecs(const std::vector<OptionSpec>& extra) {
  std::vector<OptionSpec> specs = {
      {"--screen", "", false, true, 1}, {"--threshold", "", true}, {"--limit", "", true},
      {"--format", "", true},           {"--annotate", "", true},  {"--region", "", true},
      {"--threads", "", true},          {"--color", "", false},    {"--mask", "", false, true, 1},
      {"--scales", "", true},           {"--help", "-h", false}};
  // The command's own options go after the shared ones, so ParseArgs sees a single list.
  specs.insert(specs.end(), extra.begin(), extra.end());
  return specs;
}

ScreenSearchOptions ParseScreenSearch(const ParsedArgs& parsed, const std::string& command) {
  ScreenSearchOptions options;
  if (parsed.positional.size() != 1)
    throw UsageError(command + " --screen needs one TEMPLATE, got " +
                     std::to_string(parsed.positional.size()) + " file name(s)");
  options.templatePath = parsed.positional[0];
  // Expects --screen to have been given: IsScreenCommand looks for it in match, and RunWait checks
  // it itself. A bare --screen has the empty value, which gives 0, the whole desktop.
  options.source.monitor = ParseMonitorNumber("--screen", parsed.values.at("--screen"));
  if (parsed.Has("--region"))
    options.source.region = ParseRegion("--region", parsed.values.at("--region"));
  if (parsed.Has("--threshold")) options.thresholdText = parsed.values.at("--threshold");
  // The default goes through the same parser as a given value, so the number used in the search
  // and the text quoted by ReportMiss agree.
  options.request.threshold = ParseFiniteNumber("--threshold", options.thresholdText);
  if (parsed.Has("--limit"))
    options.request.limit = ParsePositiveCount("--limit", parsed.values.at("--limit"));
  if (parsed.Has("--threads"))
    options.request.threads = ParseThreadCount("--threads", parsed.values.at("--threads"));
  if (parsed.Has("--format")) {
    const std::string& format = parsed.values.at("--format");
    if (format != "text" && format != "json")
      throw UsageError("--format is text or json, not '" + format + "'");
    options.json = format == "json";
  }
  options.request.colour = parsed.Has("--color");
  options.mask = parsed.Has("--mask");
  if (options.mask) options.maskPath = parsed.values.at("--mask");
  // --mask without a file takes the mask from the template's own alpha; with a file, the
  // constructor loads that instead.
  options.request.alphaMask = options.mask && options.maskPath.empty();
  if (parsed.Has("--scales"))
    options.request.scales = ParseScaleList("--scales", parsed.values.at("--scales"));
  if (parsed.Has("--annotate")) {
    const std::string& path = parsed.values.at("--annotate");
    if (path == "-")
      throw UsageError(
          "--annotate - would write the picture into standard output; give it a file name");
    // The format is not kept; Report works it out again when it encodes the picture.
    FormatForPath("--annotate", path, PictureFormat::Png);
    RefuseOverwritingInputs("--annotate", path, {options.templatePath});
    options.annotatePath = path;
  }
  return options;
}

ScreenSearch::ScreenSearch(const ScreenSearchOptions& options) : options_(options) {
  // Files are read here rather than in Run, so a waiting loop does not read them again at every
  // look.
  template_ = ReadInput(options.templatePath);
  RequirePassable(template_);
  if (options.mask && !options.maskPath.empty()) {
    const InputFile maskFile = ReadInput(options.maskPath);
    const ImageSize size = RequireDecodable(maskFile);
    maskPixels_ = DecodeGrey(maskFile.bytes);
    // maskImage_ borrows the buffer of maskPixels_, so the vector must not change afterwards, and
    // a copied ScreenSearch would still point at the first one's pixels.
    maskImage_ = {maskPixels_.data(), 0, IMGSEEK_GRAY8, size.width, size.height, 0};
  }
}

SearchAnswer ScreenSearch::Run(ScreenConnection& screen, Grab& grab) const {
  grab = screen.Capture(options_.source);
  // A copy for this call, because Run is const and the mask pointer has to be added. Without a
  // mask file data stays null and no mask image is passed.
  SearchRequest request = options_.request;
  request.maskImage = maskImage_.data != nullptr ? &maskImage_ : nullptr;
  SearchAnswer answer = CallSearchPixels(grab.image, template_.bytes, request);
  const imgseek_search_info& info = answer.info;
  switch (answer.status) {
    case IMGSEEK_OK:
    case IMGSEEK_NOT_FOUND: break;
    case IMGSEEK_TEMPLATE_UNDECODABLE:
      throw InputError(template_.label +
                       " is not an image this library can decode: " + DescribeReason(info.reason));
    case IMGSEEK_TEMPLATE_LARGER:
      throw InputError("template " + template_.label + " (" + std::to_string(info.template_width) +
                       " x " + std::to_string(info.template_height) +
                       ") is larger than the screen grabbed (" + std::to_string(info.source_width) +
                       " x " + std::to_string(info.source_height) + ")");
    case IMGSEEK_INVALID_ARGUMENT:
      // With --mask in use, an invalid argument is explained as a mask that does not fit;
      // otherwise it falls through to the library's general status text.
      if (options_.mask)
        throw InputError("the mask does not fit " + template_.label +
                         ": a mask file must be a grey image of the "
                         "template's size with some pixel above 0, and --mask alone needs a "
                         "template with alpha");
      [[fallthrough]];
    default:
      throw InputError(std::string("the library refused the search: ") +
                       imgseek_status_text(answer.status));
  }
  // For a grab that starts at 1920, 0, a match at 100, 50 becomes 2020, 50 on the desktop.
  for (imgseek_match& m : answer.matches) m.x += grab.x, m.y += grab.y;
  // The best position is moved too, since ReportMiss prints it when nothing reached the threshold.
  answer.info.best_x += grab.x, answer.info.best_y += grab.y;
  return answer;
}

// Needs the grab that Run filled in for this answer, with the connection not having grabbed again,
// as the annotated picture is made from its pixels.
void ScreenSearch::Report(const SearchAnswer& answer, const Grab& grab) const {
  const std::vector<Hit> hits = HitsOf(answer.matches);
  if (options_.annotatePath) {
    Picture picture = PictureOf(grab.image);
    std::vector<Hit> local = hits;  // the picture's own coordinates
    // Undoes Run's shift on a copy: 2020, 50 goes back to 100, 50, while hits keeps desktop
    // coordinates for the printed list.
    for (Hit& hit : local) hit.x -= grab.x, hit.y -= grab.y;
    DrawHits(picture, local);
    const std::vector<unsigned char> file = EncodePicture(
        picture, FormatForPath("--annotate", *options_.annotatePath, PictureFormat::Png));
    if (file.empty())
      throw InputError("cannot encode the annotated picture for '" + *options_.annotatePath + "'");
    // The picture is written before the list is printed, so if it fails, no matches appear on
    // standard output.
    WriteOutput(*options_.annotatePath, file);
  }
  if (!options_.json) {
    if (!hits.empty()) std::printf("%s\n", MatchListText(hits).c_str());
    return;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < hits.size(); ++i) {
    if (i > 0) out += ",";
    // The score is already text and goes in unquoted, so JSON reads it as a number.
    out += "{\"x\":" + std::to_string(hits[i].x) + ",\"y\":" + std::to_string(hits[i].y) +
           ",\"width\":" + std::to_string(hits[i].width) +
           ",\"height\":" + std::to_string(hits[i].height) + ",\"score\":" + hits[i].score;
    // The scale appears only when --scales was given. %g keeps it short: 0.5, not 0.500000.
    if (!options_.request.scales.empty()) {
      char scale[32];
      std::snprintf(scale, sizeof scale, "%g", hits[i].scale);
      out += std::string(",\"scale\":") + scale;
    }
    out += "}";
  }
  out += "]\n";
  std::fputs(out.c_str(), stdout);
}

void ScreenSearch::ReportMiss(const SearchAnswer& answer) const {
  const double best = answer.info.best_score;
  // NaN is the one value that differs from itself; it means no placement had a score, so there is
  // no best position to print.
  if (best == best) {
    std::fprintf(
        stderr,
        "imgseek: no placement of %s on the screen scores %s or more (best %.4f at %d,%d)\n",
        template_.label.c_str(), options_.thresholdText.c_str(), best, answer.info.best_x,
        answer.info.best_y);
  } else {
    std::fprintf(
        stderr,
        "imgseek: no placement of %s on the screen could be scored (the screen is flat there)\n",
        template_.label.c_str());
  }
}

}  // namespace imgseek::tool
