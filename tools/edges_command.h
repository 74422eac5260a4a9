// imgseek edges IMAGE [--low L] [--high H] -o OUT.bmp [--png]
#pragma once

#include <string>
#include <vector>

namespace imgseek::tool {

// Returns exit status 0; throws UsageError or InputError.
int RunEdges(const std::vector<std::string>& args);

}  // namespace imgseek::tool
