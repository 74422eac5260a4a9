/*
 * Decides whether a command line belongs to the screen commands and passes it to the function that
 * runs it. IsScreenCommand must have accepted the command before RunScreenCommand is called, since
 * the latter treats an unrecognized name as match.
 */
#include "screen_commands.h"

#include "tool_error.h"

namespace imgseek::tool {

const char* const kScreenUsage =
    "  screen -o OUT.png       write a grab of the desktop, a monitor or a region\n"
    "  monitors                list the monitors (1 = the primary)\n"
    "  match --screen[=N] TEMPLATE   find TEMPLATE on the desktop or monitor N\n"
    "  wait --screen[=N] TEMPLATE    wait until TEMPLATE appears (or, --gone, leaves)\n";

bool IsScreenCommand(const std::string& command, const std::vector<std::string>& args) {
  if (command == "screen" || command == "monitors" || command == "wait") return true;
  if (command != "match") return false;
  for (const std::string& arg : args) {
    // What follows "--" is a file name, even one spelled --screen.
    if (arg == "--") return false;
    // rfind from position 0 is a prefix test, so --screen=2 counts but --screenshot does not.
    if (arg == "--screen" || arg.rfind("--screen=", 0) == 0) return true;
  }
  return false;
}

int RunScreenCommand(const std::string& command, const std::vector<std::string>& args) {
#if defined(IMGSEEK_TOOL_SCREEN)
  if (command == "screen") return RunScreenGrab(args);
  if (command == "monitors") return RunMonitors(args);
  if (command == "wait") return RunWait(args);
  return RunScreenMatch(args);
#else
  (void)args;
  throw InputError(command + ": this build of imgseek has no screen library");
#endif
}

}  // namespace imgseek::tool
