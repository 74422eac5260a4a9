// imgseek match --screen[=N] TEMPLATE [match options]
#include <cstdio>

#include "screen_commands.h"
#include "screen_search.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

constexpr const char* kHelp =
    "Usage: imgseek match --screen[=N] TEMPLATE [options]\n"
    "\n"
    "Finds TEMPLATE on the whole desktop (no N, or 0) or on monitor N (1 = the first that\n"
    "imgseek monitors lists, the primary), as imgseek match does in a file. Hits are in the\n"
    "virtual desktop's coordinates, whatever was grabbed.\n"
    "\n"
    "Options: those of imgseek match (--threshold, --limit, --threads, --color, --mask,\n"
    "--scales, --format, --annotate OUT: the grab with the hits framed), and\n"
    "  --region X,Y,W,H    grab and search only that rectangle (desktop coordinates; inside\n"
    "                      monitor N when one is given)\n"
    "\n"
    "Exit status: 0 something found, 1 nothing found, 2 error.\n";

}  // namespace

// Runs one search: options are parsed, the template is read, and only then is the screen opened,
// so a bad template fails before the grab.
int RunScreenMatch(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, ScreenSearchSpecs({}));
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  const ScreenSearchOptions options = ParseScreenSearch(parsed, "match");
  // The search keeps a reference to options, which must therefore outlive it.
  const ScreenSearch search(options);
  ScreenConnection screen;
  Grab grab;
  const SearchAnswer answer = search.Run(screen, grab);
  // Run throws for statuses other than a hit or a miss, so past this branch there are matches to
  // report.
  if (answer.status == IMGSEEK_NOT_FOUND) {
    // A JSON reader still gets a valid, empty list on standard output; the explanation goes to
    // standard error.
    if (options.json) std::fputs("[]\n", stdout);
    search.ReportMiss(answer);
    return kNothingFound;
  }
  search.Report(answer, grab);
  return kFound;
}

}  // namespace imgseek::tool
