// imgseek monitors [--format json]
#include <cstdio>
#include <string>

#include "command_line.h"
#include "screen_capture.h"
#include "screen_commands.h"
#include "tool_error.h"

namespace imgseek::tool {

namespace {

constexpr const char* kHelp =
    "Usage: imgseek monitors [--format text|json]\n"
    "\n"
    "Lists the monitors, numbered as --screen=N and --monitor N count them: 1 is the primary,\n"
    "the others follow in the system's order. Text: one line each,\n"
    "    N: X,Y WIDTHxHEIGHT scale S [primary] NAME\n"
    "JSON: "
    "[{\"number\":1,\"x\":..,\"y\":..,\"width\":..,\"height\":..,\"primary\":true,\"scale\":1,"
    "\"name\":\"..\"}]\n"
    "Coordinates are the virtual desktop's pixels (negative left of or above the primary).\n"
    "\n"
    "Exit status: 0 listed, 2 error.\n";

std::string JsonString(const char* text) {
  std::string out = "\"";
  for (const char* c = text; *c != '\0'; ++c) {
    // The unsigned value keeps bytes from 0x80 up out of the control character branch where char
    // is signed, so UTF-8 monitor names are copied as they are.
    const unsigned char u = static_cast<unsigned char>(*c);
    if (u == '"' || u == '\\') {
      out += '\\', out += *c;
    } else if (u < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
      out += escaped;
    } else {
      out += *c;
    }
  }
  return out + "\"";
}

}  // namespace

// Builds the complete listing in one string and prints it at the end, so an exception on the way
// leaves standard output empty.
int RunMonitors(const std::vector<std::string>& args) {
  const ParsedArgs parsed = ParseArgs(args, {{"--format", "", true}, {"--help", "-h", false}});
  if (parsed.Has("--help")) {
    std::fputs(kHelp, stdout);
    return kFound;
  }
  if (!parsed.positional.empty()) throw UsageError("monitors takes no file names");
  bool json = false;
  if (parsed.Has("--format")) {
    const std::string& format = parsed.values.at("--format");
    if (format != "text" && format != "json")
      throw UsageError("--format is text or json, not '" + format + "'");
    json = format == "json";
  }
  // Opened only after the arguments are checked, so --help and usage errors work without a
  // connection to a screen.
  ScreenConnection screen;
  const std::vector<imgseek_monitor> monitors = screen.Monitors();
  // With no monitors JSON still gives a complete "[]", while text prints nothing.
  std::string out = json ? "[" : "";
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const imgseek_monitor& m = monitors[i];
    char scale[32];
    std::snprintf(scale, sizeof scale, "%g", m.scale);
    if (json) {
      // Numbers are the list index plus one, so the library's order must be kept for them to agree
      // with --screen=N. The std::string wrapper makes the + a string join; two plain literals
      // cannot be added.
      out += (i > 0 ? "," : "") + std::string("{\"number\":") + std::to_string(i + 1) +
             ",\"x\":" + std::to_string(m.x) + ",\"y\":" + std::to_string(m.y) +
             ",\"width\":" + std::to_string(m.width) + ",\"height\":" + std::to_string(m.height) +
             ",\"primary\":" + (m.primary ? "true" : "false") + ",\"scale\":" + scale +
             ",\"name\":" + JsonString(m.name) + "}";
    } else {
      // A primary monitor at the origin gives, for example, "1: 0,0 1920x1080 scale 1 primary
      // NAME"; for the others the word primary is left out and a single space remains.
      out += std::to_string(i + 1) + ": " + std::to_string(m.x) + "," + std::to_string(m.y) + " " +
             std::to_string(m.width) + "x" + std::to_string(m.height) + " scale " + scale +
             (m.primary ? " primary " : " ") + m.name + "\n";
    }
  }
  if (json) out += "]\n";
  std::fputs(out.c_str(), stdout);
  return kFound;
}

}  // namespace imgseek::tool
