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

struct SearchRequest {
  double threshold = 0.9;
  int limit = 0;    // 0: all
  int threads = 0;  // 0: all
  bool region = false;
  int regionX = 0, regionY = 0, regionWidth = 0, regionHeight = 0;
  bool colour = false;
  bool alphaMask = false;
  const imgseek_image* maskImage = nullptr;  // GRAY8 of the template's size
  std::vector<double> scales;                // empty: scale 1 alone
};

// The search through the structured interface. Inputs of 2^31 bytes or more are handed over
// with length 0, which the library refuses as invalid.
SearchAnswer CallSearch(const std::vector<unsigned char>& source,
                        const std::vector<unsigned char>& templ, const SearchRequest& request);

// The search of an image the caller holds (a screen grab, say) for an encoded template.
SearchAnswer CallSearchPixels(const imgseek_image& source, const std::vector<unsigned char>& templ,
                              const SearchRequest& request);

// The source decoded once (imgseek_source_open) and searched for each template in turn
// (imgseek_source_search), up to the first that fails. When the source itself fails, the one
// answer is a search of it with the first template: the source's status and reason.
std::vector<SearchAnswer> CallSourceSearches(
    const std::vector<unsigned char>& source,
    const std::vector<const std::vector<unsigned char>*>& templates, const SearchRequest& request);

// What imgseek_edges answers for an encoded file.
struct EdgeAnswer {
  int status = 0;
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;  // 0 or 255, top row first
};
EdgeAnswer CallEdges(const std::vector<unsigned char>& image, double low, double high,
                     bool replicate, int threads);

// The decoder's reason for refusing an encoded file (imgseek_edges gives none): what a search
// with the file as its source says, which stops at the decoding. Empty when it decodes.
std::string DecoderReason(const std::vector<unsigned char>& image);

// The BMP file, or nullopt for a null result.
std::optional<std::vector<unsigned char>> CallCannyBmp(const std::vector<unsigned char>& image,
                                                       double low, double high);

}  // namespace imgseek::tool
