/*
 * Turns command-line words into positional arguments and a map of option values, and converts
 * single values from text into checked numbers. ParseArgs deals with syntax alone and keeps each
 * value as raw text; the other parsers take one such text with the option's name, which they need
 * for the error message. Bad input leaves as a UsageError, so a returned number has passed its
 * range checks. The number parsers rely on strtod or strtol reporting where it stopped: leftover
 * characters refuse the text.
 */
#include "command_line.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "tool_error.h"

namespace imgseek::tool {

namespace {

// The result points into `specs`, or is null when neither a name nor an alias matches.
const OptionSpec* FindSpec(const std::vector<OptionSpec>& specs, const std::string& name) {
  for (const OptionSpec& option : specs) {
    if (option.name == name || (!option.alias.empty() && option.alias == name)) return &option;
  }
  return nullptr;
}

}  // namespace

ParsedArgs ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  ParsedArgs parsed;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
      parsed.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without '=' the position is npos and substr takes the whole word. Only the first '=' splits:
    // "--a=b=c" gives the name "--a" and the value "b=c".
    const std::string name = arg.substr(0, equals);
    const OptionSpec* known = FindSpec(specs, name);
    if (known == nullptr) throw UsageError("unknown option '" + name + "'");
    if (known->optionalValue) {
      if (equals != std::string::npos) {
        // Stored under the spec's name even when the alias was typed; a repeated option overwrites
        // the earlier value.
        parsed.values[known->name] = arg.substr(equals + 1);
      } else if (i + 1 < args.size() && parsed.positional.size() >= known->positionalsBefore &&
                 !args[i + 1].empty() && args[i + 1][0] != '-') {
        // With positionalsBefore 1, "in.png --mask m.png" takes m.png as the value, while "--mask
        // in.png" stores "" and leaves in.png to become positional.
        parsed.values[known->name] = args[++i];
      } else {
        parsed.values[known->name] = "";
      }
      continue;
    }
    if (!known->takesValue) {
      if (equals != std::string::npos) throw UsageError("option '" + name + "' takes no value");
      parsed.values[known->name] = "";
      continue;
    }
    if (equals != std::string::npos) {
      parsed.values[known->name] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // A required value is taken even if it starts with '-', so a negative number can follow its
      // option.
      parsed.values[known->name] = args[++i];
    } else {
      throw UsageError("option '" + name + "' needs a value");
    }
  }
  return parsed;
}

std::vector<double> ParseScaleList(const std::string& option, const std::string& text) {
  std::vector<double> scales;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // After the last comma the length is huge and substr stops at the end. An empty item, as in
    // "1,,2" or "1,", is refused by ParseFiniteNumber.
    const double scale = ParseFiniteNumber(option, text.substr(start, comma - start));
    if (scale < 0.1 || scale > 10)
      throw UsageError(option + " takes factors from 0.1 to 10, not '" + text + "'");
    scales.push_back(scale);
    if (comma == std::string::npos) return scales;
    start = comma + 1;
  }
}

double ParseFiniteNumber(const std::string& option, const std::string& text) {
  // strtod follows the C locale here (the tool never calls setlocale), so '.' is the point.
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(begin, &end);
  if (text.empty() || end != begin + text.size() || std::isnan(value) || std::isinf(value)) {
    throw UsageError(option + " needs a finite number, not '" + text + "'");
  }
  return value;
}

int ParsePositiveCount(const std::string& option, const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(begin, &end, 10);
  // Where long has 32 bits an overflow is clamped to INT_MAX and passes the range test, so only
  // ERANGE reveals it.
  if (text.empty() || end != begin + text.size() || errno == ERANGE || value < 1 ||
      value > INT_MAX) {
    throw UsageError(option + " needs a whole number of at least 1, not '" + text + "'");
  }
  return static_cast<int>(value);
}

int ParseThreadCount(const std::string& option, const std::string& text) {
  // 0 is "all the processors", as the library and the Python package take it.
  if (text == "0") return 0;
  try {
    return ParsePositiveCount(option, text);
  } catch (const UsageError&) {
    throw UsageError(option + " needs a whole number, 0 for all processors, not '" + text + "'");
  }
}

Region ParseRegion(const std::string& option, const std::string& text) {
  long parts[4];
  const char* at = text.c_str();
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    errno = 0;
    parts[i] = std::strtol(at, &end, 10);
    const char expected = i < 3 ? ',' : '\0';
    // Each number must end exactly at its separator, the fourth at the terminator, so "1,2,3" and
    // "1,2,3,4,5" both fail. X and Y may be negative.
    if (end == at || *end != expected || errno == ERANGE || parts[i] < INT_MIN ||
        parts[i] > INT_MAX)
      throw UsageError(option + " needs X,Y,W,H (four whole numbers), not '" + text + "'");
    at = end + 1;
  }
  if (parts[2] < 1 || parts[3] < 1)
    throw UsageError(option + " needs a width and a height of at least 1, not '" + text + "'");
  return {static_cast<int>(parts[0]), static_cast<int>(parts[1]), static_cast<int>(parts[2]),
          static_cast<int>(parts[3])};
}

}  // namespace imgseek::tool
