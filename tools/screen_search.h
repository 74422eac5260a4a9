// A search of the screen, shared by `imgseek match --screen` and `imgseek wait`: the match
// command's options, the template read once, and each search run on a fresh grab with its hits
// moved to desktop coordinates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_io.h"
#include "library_calls.h"
#include "match_list.h"
#include "screen_capture.h"

namespace imgseek::tool {

struct ScreenSearchOptions {
  ScreenSource source;
  std::string templatePath;
  std::string thresholdText = "0.9";
  SearchRequest request;  // its region stays unset: --region narrows the grab
  bool json = false;
  std::optional<std::string> annotatePath;
  bool mask = false;
  std::string maskPath;
};

// The match command's options with --screen[=N] in place of SOURCE; `extra` adds a command's own.
std::vector<OptionSpec> ScreenSearchSpecs(const std::vector<OptionSpec>& extra);

// Reads them from parsed arguments (one positional: the template). Throws UsageError.
ScreenSearchOptions ParseScreenSearch(const ParsedArgs& parsed, const std::string& command);

// The template and its mask, read and checked once.
class ScreenSearch {
 public:
  explicit ScreenSearch(const ScreenSearchOptions& options);

  // Grabs and searches. Hits are in desktop coordinates; throws InputError for a failing search.
  // `grab` receives the grab (for --annotate).
  SearchAnswer Run(ScreenConnection& screen, Grab& grab) const;

  // Prints the hits as the match command does (text or JSON) and writes --annotate's picture.
  void Report(const SearchAnswer& answer, const Grab& grab) const;

  // The message for a miss, to standard error.
  void ReportMiss(const SearchAnswer& answer) const;

 private:
  const ScreenSearchOptions& options_;
  InputFile template_;
  std::vector<unsigned char> maskPixels_;
  imgseek_image maskImage_{};
};

}  // namespace imgseek::tool
