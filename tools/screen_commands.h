// The commands over the screen library: screen, monitors, wait, and match --screen. A build
// without the screen library answers them with an error saying so.
#pragma once

#include <string>
#include <vector>

namespace imgseek::tool {

// True when `command` with `args` is one of them (match only with --screen).
bool IsScreenCommand(const std::string& command, const std::vector<std::string>& args);

// Runs it; the exit status.
int RunScreenCommand(const std::string& command, const std::vector<std::string>& args);

// The lines the main usage text lists for them.
extern const char* const kScreenUsage;

int RunScreenGrab(const std::vector<std::string>& args);
int RunMonitors(const std::vector<std::string>& args);
int RunScreenMatch(const std::vector<std::string>& args);
int RunWait(const std::vector<std::string>& args);

}  // namespace imgseek::tool
