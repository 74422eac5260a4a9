// Calls of the exports that copy the result and give the block back through FreeMemory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

// The match list text, or nullopt for a null result.
std::optional<std::string> Match(const Bytes& source, const Bytes& templ, double threshold);

struct CannyResult {
  bool null = true;
  std::int32_t outLength = -1;
  Bytes file;
};
CannyResult Canny(const Bytes& image, double threshold1, double threshold2);

}  // namespace imgseek::test
