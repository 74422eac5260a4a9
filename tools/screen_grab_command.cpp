// imgseek screen [--monitor N | --region X,Y,W,H] -o FILE
#include <cstdio>

#include "command_line.h"
#include "picture_files.h"
#include "screen_capture.h"
#include "screen_commands.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

constexpr const char* kHelp =
    "Usage: imgseek screen [--monitor N | --region X,Y,W,H] -o OUT\n"
    "\n"
    "Writes a grab of the whole desktop, of monitor N (1 = the first that imgseek monitors\n"
    "lists, the primary) or of a rectangle in desktop coordinates, as PNG or BMP (or JPEG) by\n"
    "OUT's extension ('-': PNG on standard output).\n"
    "\n"
    "Exit status: 0 written, 2 error (no display to capture among them).\n";

}  // namespace

// Checks the arguments first and connects to the screen last, so a mistake on the command line is
// reported even where there is no display.
int RunScreenGrab(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {{"--monitor", "", true},
                                             {"--region", "", true},
                                             {"--output", "-o", true},
                                             {"--help", "-h", false}});
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  if (!parsed.positional.empty()) throw UsageError("screen takes no file names but -o OUT");
  if (!parsed.Has("--output")) throw UsageError("screen needs -o OUT");
  if (parsed.Has("--monitor") && parsed.Has("--region"))
    throw UsageError("give --monitor or --region, not both");
  const std::string& path = parsed.values.at("--output");
  const PictureFormat format = FormatForPath("-o", path, PictureFormat::Png);
  // Left as it is, the source means monitor 0 without a region, the whole desktop.
  ScreenSource source;
  if (parsed.Has("--monitor"))
    source.monitor = ParsePositiveCount("--monitor", parsed.values.at("--monitor"));
  if (parsed.Has("--region")) source.region = ParseRegion("--region", parsed.values.at("--region"));
  // The connection owns the pixels behind grab.image, so it has to stay alive until PictureOf has
  // copied them.
  ScreenConnection screen;
  const Grab grab = screen.Capture(source);
  const std::vector<unsigned char> file = EncodePicture(PictureOf(grab.image), format);
  // An empty result is how a failed encoding shows. It is tested before WriteOutput so that a
  // failure does not replace the output with an empty file.
  if (file.empty()) throw InputError("cannot encode the grab for '" + path + "'");
  WriteOutput(path, file);
  // kFound is 0, so here it stands for plain success, as it does after --help.
  return kFound;
}

}  // namespace imgseek::tool
