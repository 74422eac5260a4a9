// A small option parser: "--name value", "--name=value", flags, and positional arguments
// ("-" is positional: it names standard input or output).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace imgseek::tool {

struct OptionSpec {
  std::string name;   // "--threshold"
  std::string alias;  // "-o", or empty
  bool takesValue;
  // A value that may be left out ("--mask" or "--mask FILE"): "--name=value", or the next word
  // when it is no option and the command's positional arguments are all given already.
  bool optionalValue = false;
  std::size_t positionalsBefore = 0;
};

struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // by OptionSpec::name; flags map to ""

  bool Has(const std::string& name) const { return values.count(name) != 0; }
};

// Throws UsageError for an unknown option or a missing value.
ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

// The whole text must be a finite decimal number; NaN and infinities are refused, so that no
// threshold reaches the library by accident. Throws UsageError naming the option.
double ParseFiniteNumber(const std::string& option, const std::string& text);

// A comma-separated list of scale factors, each from 0.1 to 10 (--scales). Throws UsageError.
std::vector<double> ParseScaleList(const std::string& option, const std::string& text);

// A whole number from 1 to 2^31 - 1. Throws UsageError naming the option.
int ParsePositiveCount(const std::string& option, const std::string& text);

// A thread count: 0 (all processors) or a whole number of at least 1; else a UsageError.
int ParseThreadCount(const std::string& option, const std::string& text);

// "X,Y,W,H": four whole numbers, W and H at least 1. Throws UsageError naming the option.
struct Region {
  int x, y, width, height;
};
Region ParseRegion(const std::string& option, const std::string& text);

}  // namespace imgseek::tool
