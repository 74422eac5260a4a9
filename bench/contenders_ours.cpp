// Our side: the library's own steps, called as its exports call them.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "api/probe.h"
#include "api/result_block.h"
#include "contenders.h"
#include "decode/decode_gray.h"
#include "edges/detect_edges.h"
#include "edges/encode_gray_bmp.h"
#include "edges/gray_image.h"
#include "edges/smooth_gaussian.h"
#include "imgseek.h"
#include "match/format_match_list.h"
#include "match/match_template.h"

namespace bench {
namespace {

int defaultThreads = 0;

void SetThreads(int threads) {
  if (defaultThreads == 0) defaultThreads = omp_get_max_threads();
  omp_set_num_threads(threads > 0 ? threads : defaultThreads);
}

std::size_t Entries(const char* text) {
  if (text == nullptr) return 0;
  return 1 + static_cast<std::size_t>(std::count(text, text + std::strlen(text), '|'));
}

std::size_t SearchPixels(const Gray& source, const Gray& templ, double threshold) {
  std::vector<imgseek::MatchCandidate> survivors;
  if (!imgseek::SearchPixels(source.pixels.data(), source.width, source.height,
                             templ.pixels.data(), templ.width, templ.height, threshold, survivors))
    return 0;
  char* text = imgseek::FormatMatchList(survivors);
  const std::size_t found = Entries(text);
  imgseek::ReleaseResultBlock(text);
  return found;
}

std::size_t SearchFiles(const Bytes& source, const Bytes& templ, double threshold) {
  char* text = MatchTemplateBytes(source.data(), static_cast<std::int32_t>(source.size()),
                                  templ.data(), static_cast<std::int32_t>(templ.size()), threshold);
  const std::size_t found = Entries(text);
  FreeMemory(text);
  return found;
}

std::size_t EdgesPixels(const Gray& image, double low, double high) {
  imgseek::GrayImage source(image.width, image.height);
  std::copy(image.pixels.begin(), image.pixels.end(), source.pixels.begin());
  imgseek::GrayImage smoothed(image.width, image.height), edges(image.width, image.height);
  imgseek::SmoothGaussian(source, smoothed);
  imgseek::DetectEdges(smoothed, edges, low, high);
  std::int32_t length = 0;
  unsigned char* file = imgseek::EncodeGrayBmp(edges, &length);
  imgseek::ReleaseResultBlock(file);
  return static_cast<std::size_t>(length);
}

std::size_t EdgesFile(const Bytes& image, double low, double high) {
  std::int32_t length = 0;
  unsigned char* file =
      GetCannyBmp(image.data(), static_cast<std::int32_t>(image.size()), low, high, &length);
  FreeMemory(file);
  return static_cast<std::size_t>(length);
}

std::size_t Decode(const Bytes& image) {
  imgseek::DecodedImage decoded = imgseek::DecodeGray(image.data(), static_cast<std::int32_t>(image.size()));
  return decoded.pixels ? static_cast<std::size_t>(decoded.width) * decoded.height : 0;
}

}  // namespace

const Contender& Ours() {
  // The exports run the processor probe on every call; the steps called directly need it once.
  imgseek::EnsureProbed();
  static const Contender ours{"imgseek", SetThreads, SearchPixels, SearchFiles,
                              EdgesPixels, EdgesFile, Decode};
  return ours;
}

}  // namespace bench
