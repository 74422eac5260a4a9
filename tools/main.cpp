// imgseek: the command-line face of the library. Commands: match, edges, and over the screen
// library screen, monitors, wait and match --screen.
#include <csignal>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/kernel_choice.h"
#include "edges_command.h"
#include "imgseek.h"
#include "match_command.h"
#include "screen_commands.h"
#include "tool_error.h"

namespace {

constexpr const char* kUsage =
    "Usage: imgseek COMMAND [options]\n"
    "\n"
    "Commands:\n"
    "  match SOURCE TEMPLATE   find where TEMPLATE occurs in SOURCE\n"
    "  edges IMAGE -o OUT.bmp  write the Canny edge map of IMAGE\n"
    "%s"
    "\n"
    "  imgseek COMMAND --help  options of a command\n"
    "  imgseek --version       the library's version\n";

int Run(const std::string& command, const std::vector<std::string>& args) {
  using namespace imgseek::tool;
  if (IsScreenCommand(command, args)) return RunScreenCommand(command, args);
  if (command == "match") return RunMatch(args);
  if (command == "edges") return RunEdges(args);
  throw UsageError("unknown command '" + command + "' (match, edges, screen, monitors or wait)");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace imgseek::tool;
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) {
    std::fprintf(stderr, kUsage, kScreenUsage);
    return kFailed;
  }
  const std::string& command = words[0];
  if (command == "--help" || command == "-h" || command == "help") {
    std::printf(kUsage, kScreenUsage);
    return 0;
  }
  if (command == "--version") {
    // The library's own version, as loaded, which may be newer than the header the tool saw.
    std::printf("imgseek %s\n", imgseek_version_string());
    // The kernel tables in use: the probe's level, or the lower one IMGSEEK_KERNELS forces.
    std::printf("kernels: %s\n", imgseek::KernelLevelName(imgseek::ActiveKernelLevel()));
    return 0;
  }
#if defined(SIGXFSZ)
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the tool reports
  // after removing its partial file, rather than the signal ending the process mid-write.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  try {
    return Run(command, std::vector<std::string>(words.begin() + 1, words.end()));
  } catch (const UsageError& error) {
    const bool known = command == "match" || command == "edges" || IsScreenCommand(command, {});
    std::fprintf(stderr, "imgseek: %s\nTry 'imgseek %s--help'.\n", error.what(),
                 known ? (command + " ").c_str() : "");
  } catch (const InputError& error) {
    std::fprintf(stderr, "imgseek: %s\n", error.what());
  } catch (const std::bad_alloc&) {
    std::fputs("imgseek: out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "imgseek: %s\n", error.what());
  }
  return kFailed;
}
