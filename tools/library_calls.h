// The tool's calls of the library's exports: each copies the result out of the library's
// block and gives the block back through FreeMemory.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "imgseek.h"

namespace imgseek::tool {

// What imgseek_search answers for two encoded files.
struct SearchAnswer {
  int status = 0;
  std::vector<imgseek_match> matches;  // best first
  imgseek_search_info info{};
};

// The search through the structured interface, at most `limit` matches (0: all). Inputs of 2^31
// bytes or more are handed over with length 0, which the library refuses as invalid.
SearchAnswer CallSearch(const std::vector<unsigned char>& source, const std::vector<unsigned char>& templ,
                        double threshold, int limit);

// The BMP file, or nullopt for a null result.
std::optional<std::vector<unsigned char>> CallCannyBmp(const std::vector<unsigned char>& image, double low,
                                                       double high);

}  // namespace imgseek::tool
