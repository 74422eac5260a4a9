// Our side: the library's own steps, called as its exports call them.
#include <omp.h>

#include <algorithm>
#include <cstring>

#include "base/image.h"
#include "base/result_block.h"
#include "contenders.h"
#include "decode/decode_gray.h"
#include "edges/canny_bmp.h"
#include "imgseek.h"
#include "match/kernels/match_kernels.h"
#include "match/match_template.h"
#include "match/output/format_match_list.h"

namespace bench {
namespace {

// The thread count OpenMP had before the first change; 0 means it has not been read yet.
int defaultThreads = 0;

void SetThreads(int threads) {
  // Read once, ahead of the first omp_set_num_threads, because afterwards omp_get_max_threads
  // reports the count that was set. With a default of 8, calls with 1 and then 0 give 1 and then 8
  // threads.
  if (defaultThreads == 0) defaultThreads = omp_get_max_threads();
  omp_set_num_threads(threads > 0 ? threads : defaultThreads);
}

// Entries are separated by '|', so a text with two bars holds three. Null stands for no matches.
std::size_t Entries(const char* text) {
  if (text == nullptr) return 0;
  return 1 + static_cast<std::size_t>(std::count(text, text + std::strlen(text), '|'));
}

std::size_t SearchPixels(const Gray& source, const Gray& templ, double threshold) {
  std::vector<imgseek::MatchCandidate> survivors;
  // The views borrow the caller's pixels without copying. The last value repeats the width because
  // the rows are packed.
  const imgseek::ImageView s{source.pixels.data(), source.width, source.height, source.width};
  const imgseek::ImageView t{templ.pixels.data(), templ.width, templ.height, templ.width};
  imgseek::SearchSettings settings;
  settings.threshold = threshold;
  if (!imgseek::SearchPixels(s, t, settings, imgseek::ActiveMatchKernels(), survivors)) return 0;
  // The match list is formatted inside the timed call and then counted from its text, so the time
  // covers the whole way to the answer. The text is released only after the counting.
  char* text = imgseek::FormatMatchList(survivors);
  const std::size_t found = Entries(text);
  imgseek::ReleaseResultBlock(text);
  return found;
}

std::size_t SearchFiles(const Bytes& source, const Bytes& templ, double threshold) {
  // Goes through the exported call, so decoding both files is included, and the text is given back
  // with FreeMemory.
  char* text = MatchTemplateBytes(source.data(), static_cast<std::int32_t>(source.size()),
                                  templ.data(), static_cast<std::int32_t>(templ.size()), threshold);
  const std::size_t found = Entries(text);
  FreeMemory(text);
  return found;
}

std::size_t EdgesPixels(const Gray& image, double low, double high) {
  const imgseek::ImageView source{image.pixels.data(), image.width, image.height, image.width};
  // Starts at 0 and is a plain copy of the size, so it can still be returned once the file itself
  // has been released.
  std::int32_t length = 0;
  unsigned char* file = imgseek::EdgeMapBmp(source, low, high, &length);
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
  const imgseek::Image decoded =
      imgseek::DecodeGray(image.data(), static_cast<std::int32_t>(image.size()));
  return decoded.size();
}

}  // namespace

const Contender& Ours() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const Contender ours{"imgseek",   SetThreads, SearchPixels, SearchFiles,
                              EdgesPixels, EdgesFile,  Decode};
  return ours;
}

}  // namespace bench
