/*
 * Implements the edges command: options are parsed and checked, the image is read, the library
 * computes its Canny map, and the result is written in the chosen format. Two routes lead to the
 * output. A BMP with the default border and no thread limit first tries the library's ready-made
 * file. Other requests, and a first try that gives nothing usable, go through CallEdges, whose
 * status explains a failure and whose pixels are encoded here. Errors leave as exceptions, and the
 * output is touched only once the complete file is in memory.
 */
#include "edges_command.h"

#include <cstdio>
#include <optional>

#include "command_line.h"
#include "decoded_image.h"
#include "explain.h"
#include "file_io.h"
#include "imgseek.h"
#include "library_calls.h"
#include "picture_files.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

// A grey BMP whose header gives width or height 0 (width at byte 18, height at 22).
bool EmptyBmp(const std::vector<unsigned char>& bmp) {
  // Reads a little-endian 32-bit value: bytes 128, 2, 0, 0 give 128 + 2 x 256 = 640. The top byte
  // is widened to unsigned before its shift, because 128 or more shifted by 24 does not fit a
  // signed int.
  auto field = [&](std::size_t at) {
    return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 |
           static_cast<std::uint32_t>(bmp[at + 3]) << 24;
  };
  // The size test must come first: field(22) reads bytes 22 to 25, so a shorter block would be
  // read past its end. Such a block counts as empty.
  return bmp.size() < 26 || field(18) == 0 || field(22) == 0;
}

// Gradient magnitudes run from 0 to about 1442 (4 x 255 per axis, times the square root of 2).
// 50 and 150 keep the outlines of windows, text and icons on a screenshot and drop the
// shading of gradients and photographs.
constexpr double kDefaultLow = 50;
constexpr double kDefaultHigh = 150;

// The defaults appear here as plain text, so a change to kDefaultLow or kDefaultHigh has to be
// repeated in these lines.
constexpr const char* kHelp =
    "Usage: imgseek edges IMAGE -o OUT.bmp [options]\n"
    "\n"
    "Writes the Canny edge map of IMAGE ('-' for standard input): white (255) edges on black\n"
    "(0), same width and height: a .bmp OUT is the library's 8-bit grey BMP file, unchanged;\n"
    "a .png or .jpg OUT holds the same pixels.\n"
    "\n"
    "Options:\n"
    "  --low L            low threshold (default 50)\n"
    "  --high H           high threshold (default 150)\n"
    "                     both on the gradient-magnitude scale, 0 to about 1442, in either\n"
    "                     order; raise them to keep only strong edges\n"
    "  --border zero|replicate\n"
    "                     zero (default): the library's original map, which frames the image\n"
    "                     with strong gradients along the inside of its border; replicate: the\n"
    "                     image read as extended by its outermost pixels (no frame)\n"
    "  --threads N        use at most N threads (default, and 0: all processors)\n"
    "  -o, --output FILE  where to write the map, .bmp, .png or .jpg by its extension ('-' for\n"
    "                     standard output: BMP, or PNG with --png); required\n"
    "  --png              write PNG to standard output (or to a file without an extension)\n"
    "  -h, --help         show this help\n"
    "\n"
    "Exit status: 0 written, 2 error.\n";

}  // namespace

int RunEdges(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {{"--low", "", true},
                                             {"--high", "", true},
                                             {"--output", "-o", true},
                                             {"--png", "", false},
                                             {"--border", "", true},
                                             {"--threads", "", true},
                                             {"--help", "-h", false}});
  // Answered before the checks for IMAGE and -o, so that --help works without either.
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  if (parsed.positional.size() != 1) {
    throw UsageError("edges needs one IMAGE, got " + std::to_string(parsed.positional.size()) +
                     " file name(s)");
  }
  // Low and high are passed on as given, with no check of which is larger, since the help allows
  // them in either order.
  const double low =
      parsed.Has("--low") ? ParseFiniteNumber("--low", parsed.values.at("--low")) : kDefaultLow;
  const double high =
      parsed.Has("--high") ? ParseFiniteNumber("--high", parsed.values.at("--high")) : kDefaultHigh;
  bool replicate = false;
  if (parsed.Has("--border")) {
    const std::string& border = parsed.values.at("--border");
    if (border != "zero" && border != "replicate")
      throw UsageError("--border is zero or replicate, not '" + border + "'");
    replicate = border == "replicate";
  }
  // 0 stands for all processors, so an explicit --threads 0 behaves like leaving the option out
  // and still permits the direct BMP route below.
  const int threads =
      parsed.Has("--threads") ? ParseThreadCount("--threads", parsed.values.at("--threads")) : 0;
  if (!parsed.Has("--output")) throw UsageError("edges needs -o OUT.bmp");
  const std::string outPath = parsed.values.at("--output");
  const bool pngFlag = parsed.Has("--png");
  // --png keeps its old meaning for standard output and for names without an extension.
  const PictureFormat format =
      FormatForPath("--output", outPath, pngFlag ? PictureFormat::Png : PictureFormat::Bmp);
  // The fallback format applies only where the name decides nothing, so --png with -o map.jpg
  // arrives here as a JPEG request and is rejected rather than one of the two silently winning.
  if (pngFlag && format != PictureFormat::Png)
    throw UsageError("--png contradicts the extension of '" + outPath + "'");
  // Has to precede the write, which replaces whatever stands at outPath; done before the read, it
  // also spares the work.
  RefuseOverwritingInputs("--output", outPath, {parsed.positional[0]});

  const InputFile image = ReadInput(parsed.positional[0]);
  RequirePassable(image);
  // CallCannyBmp takes only the thresholds, so a replicated border, a thread limit or another
  // format needs CallEdges.
  if (format == PictureFormat::Bmp && !replicate && threads == 0) {
    // The library's own file, byte for byte.
    const std::optional<std::vector<unsigned char>> bmp = CallCannyBmp(image.bytes, low, high);
    // GetCannyBmp answers a header of no pixels with an empty map, as it always has; the tool
    // refuses such a file, below, with the 1.1 call's reason.
    if (bmp && !EmptyBmp(*bmp)) {
      WriteOutput(outPath, *bmp);
      return kFound;
    }
  }
  // After a failed direct try this computes again, because a null BMP carries no status to report.
  const EdgeAnswer edges = CallEdges(image.bytes, low, high, replicate, threads);
  if (edges.status == IMGSEEK_SOURCE_UNDECODABLE)
    throw InputError(NotDecodable(image.label, DecoderReason(image.bytes)));
  // The figure is for the message only; the status has already decided. It is 2^27 pixels (16384 x
  // 8192, for example) where pointers have 8 bytes, and 2^25 otherwise.
  if (edges.status == IMGSEEK_SOURCE_TOO_LARGE)
    throw InputError(image.label + " has more pixels than the library's ceiling of " +
                     std::to_string(sizeof(void*) >= 8 ? 134217728 : 33554432) + " pixels");
  if (edges.status != IMGSEEK_OK)
    throw InputError(std::string("no edge map for ") + image.label + ": " +
                     imgseek_status_text(edges.status));
  // One channel, because the map holds a single byte per pixel.
  Picture picture;
  picture.width = edges.width, picture.height = edges.height, picture.channels = 1;
  picture.pixels = edges.pixels;
  std::vector<unsigned char> file =
      format == PictureFormat::Bmp ? GrayBmpFile(picture) : EncodePicture(picture, format);
  // An empty result is the encoder's sign of failure. Stopping here keeps an existing output from
  // being replaced by an empty file.
  if (file.empty()) throw InputError("cannot encode the edge map of " + image.label);
  WriteOutput(outPath, file);
  return kFound;
}

}  // namespace imgseek::tool
