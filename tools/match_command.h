// imgseek match SOURCE TEMPLATE [--threshold T] [--limit N] [--format text|json] [--annotate
// OUT.png]
#pragma once

#include <string>
#include <vector>

namespace imgseek::tool {

// Returns the exit status: 0 found, 1 nothing found; throws UsageError or InputError.
int RunMatch(const std::vector<std::string>& args);

}  // namespace imgseek::tool
