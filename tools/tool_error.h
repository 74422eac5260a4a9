// The two ways a command can fail; main() turns either into a message and exit status 2.
#pragma once

#include <stdexcept>

namespace imgseek::tool {

// A mistake on the command line; the message is followed by a pointer to --help.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that cannot be read or written, or an input that the library cannot work on.
struct InputError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Exit statuses shared by every command.
enum ExitStatus : int { kFound = 0, kNothingFound = 1, kFailed = 2 };

}  // namespace imgseek::tool
