#include "edges_command.h"

#include <cstdio>
#include <optional>

#include "command_line.h"
#include "decoded_image.h"
#include "explain.h"
#include "file_io.h"
#include "library_calls.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

// Gradient magnitudes run from 0 to about 1442 (4 x 255 per axis, times the square root of 2).
// 50 and 150 keep the outlines of windows, text and icons on a screenshot and drop the
// shading of gradients and photographs.
constexpr double kDefaultLow = 50;
constexpr double kDefaultHigh = 150;

constexpr const char* kHelp =
    "Usage: imgseek edges IMAGE -o OUT.bmp [options]\n"
    "\n"
    "Writes the Canny edge map of IMAGE ('-' for standard input): white (255) edges on black\n"
    "(0), same width and height, as the library's 8-bit grey BMP file, unchanged.\n"
    "\n"
    "Options:\n"
    "  --low L            low threshold (default 50)\n"
    "  --high H           high threshold (default 150)\n"
    "                     both on the gradient-magnitude scale, 0 to about 1442, in either\n"
    "                     order; raise them to keep only strong edges\n"
    "  -o, --output FILE  where to write the map ('-' for standard output); required\n"
    "  --png              write the same pixels as a PNG file instead\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 written, 2 error.\n";

}  // namespace

int RunEdges(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {{"--low", "", true},
                                             {"--high", "", true},
                                             {"--output", "-o", true},
                                             {"--png", "", false},
                                             {"--help", "-h", false}});
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  if (parsed.positional.size() != 1) {
    throw UsageError("edges needs one IMAGE, got " + std::to_string(parsed.positional.size()) + " file name(s)");
  }
  const double low = parsed.Has("--low") ? ParseFiniteNumber("--low", parsed.values.at("--low")) : kDefaultLow;
  const double high = parsed.Has("--high") ? ParseFiniteNumber("--high", parsed.values.at("--high")) : kDefaultHigh;
  if (!parsed.Has("--output")) throw UsageError("edges needs -o OUT.bmp");
  const std::string outPath = parsed.values.at("--output");

  const InputFile image = ReadInput(parsed.positional[0]);
  std::optional<std::vector<unsigned char>> bmp = CallCannyBmp(image.bytes, low, high);
  if (!bmp) {
    RequireDecodable(image);
    throw InputError("the library returned no edge map for " + image.label + " (out of memory?)");
  }
  if (parsed.Has("--png")) {
    const std::optional<Picture> edges = DecodeEdgeMap(*bmp);
    const std::vector<unsigned char> png = edges ? EncodePng(*edges) : std::vector<unsigned char>();
    if (png.empty()) throw InputError("cannot convert the edge map of " + image.label + " to PNG");
    WriteOutput(outPath, png);
  } else {
    WriteOutput(outPath, *bmp);
  }
  return kFound;
}

}  // namespace imgseek::tool
