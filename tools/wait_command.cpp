// imgseek wait --screen[=N] TEMPLATE [--timeout SECONDS] [--interval MS] [--gone] [match options]
#include <chrono>
#include <cstdio>
#include <thread>

#include "screen_changes.h"
#include "screen_commands.h"
#include "screen_search.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

constexpr const char* kHelp =
    "Usage: imgseek wait --screen[=N] TEMPLATE [--timeout SECONDS] [--interval MS] [--gone] "
    "[options]\n"
    "\n"
    "Grabs and searches the desktop (or monitor N, as imgseek match --screen) every interval\n"
    "until TEMPLATE is there, then prints the matches as match does; with --gone, until it is\n"
    "no longer there (nothing printed). Sleeps between grabs; on X11 a screen on which\n"
    "nothing was drawn since the last look (DAMAGE extension) is not searched again.\n"
    "\n"
    "  --timeout SECONDS   give up after this long (default 30; 0: one look)\n"
    "  --interval MS       time from the start of one look to the next (default 250)\n"
    "  --gone              wait for the template to disappear\n"
    "  and the options of imgseek match --screen.\n"
    "\n"
    "Exit status: 0 it appeared (or went), 1 the time ran out, 2 error.\n";

}  // namespace

// Looks at the screen in a loop until the template's presence matches what was asked for or the
// time runs out. The template is read and the screen opened once, before the clock starts.
int RunWait(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(
      args, ScreenSearchSpecs(
                {{"--timeout", "", true}, {"--interval", "", true}, {"--gone", "", false}}));
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  if (!parsed.Has("--screen")) throw UsageError("wait needs --screen[=N] (it watches the screen)");
  const ScreenSearchOptions options = ParseScreenSearch(parsed, "wait");
  double timeout = 30;
  if (parsed.Has("--timeout")) {
    timeout = ParseFiniteNumber("--timeout", parsed.values.at("--timeout"));
    if (timeout < 0) throw UsageError("--timeout needs 0 or more seconds");
  }
  const int interval = parsed.Has("--interval")
                           ? ParsePositiveCount("--interval", parsed.values.at("--interval"))
                           : 250;
  const bool gone = parsed.Has("--gone");

  const ScreenSearch search(options);
  ScreenConnection screen;
  ScreenChanges changes;
  using Clock = std::chrono::steady_clock;
  // The steady clock does not jump when the system time is set, so the timeout keeps its length.
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(timeout));
  for (;;) {
    const Clock::time_point look = Clock::now();
    // An unchanged screen gives the answer of the last look, which was not the awaited one.
    if (changes.Changed()) {
      Grab grab;
      const SearchAnswer answer = search.Run(screen, grab);
      const bool there = answer.status == IMGSEEK_OK;
      // Without --gone this holds when the template is there, with --gone when it is not. Run
      // throws on errors, so a failed search is not taken for a template that has gone.
      if (there != gone) {
        if (there) search.Report(answer, grab);
        return kFound;
      }
    }
    // Counted from the start of the look, so search time is part of the interval. If the search
    // took longer, next has already passed and sleep_until returns at once.
    const Clock::time_point next = look + std::chrono::milliseconds(interval);
    // Gives up as soon as the next look would start too late, without sleeping out the rest. With
    // a timeout of 1 second and an interval of 300 ms, quick looks start at about 0, 300, 600 and
    // 900 ms; the next would be at 1200, so it ends after the fourth. A timeout of 0 allows one
    // look.
    if (next > deadline) {
      std::fprintf(stderr, "imgseek: %s after %g seconds\n", gone ? "still there" : "not found",
                   timeout);
      return kNothingFound;
    }
    std::this_thread::sleep_until(next);
  }
}

}  // namespace imgseek::tool
