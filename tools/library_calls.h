// The tool's calls of the library's exports: each copies the result out of the library's
// block and gives the block back through FreeMemory.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace imgseek::tool {

// The match list text, or nullopt for a null result.
std::optional<std::string> CallMatchTemplate(const std::vector<unsigned char>& source,
                                             const std::vector<unsigned char>& templ, double threshold);

// The BMP file, or nullopt for a null result.
std::optional<std::vector<unsigned char>> CallCannyBmp(const std::vector<unsigned char>& image, double low,
                                                       double high);

}  // namespace imgseek::tool
