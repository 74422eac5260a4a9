/*
 * Wraps the library's C exports in functions that take and return vectors. Each call describes its
 * inputs by pointer and length, without copying them, so they must stay alive until it returns.
 * Results come back in blocks the library allocated; these are put under an owner, copied and
 * released before the wrapper returns. Failures are passed on as a status or an empty result, not
 * thrown.
 */
#include "library_calls.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "imgseek.h"

namespace imgseek::tool {

namespace {

// Lets unique_ptr release a block through the library that allocated it; the tool's own delete or
// free might belong to a different heap.
struct LibraryFree {
  void operator()(void* block) const { FreeMemory(block); }
};

// The exports take 32-bit lengths; a longer input is handed over as length 0, which the
// library refuses like any other bad input.
std::int32_t Length(const std::vector<unsigned char>& bytes) {
  // Compared as size_t before narrowing, since a cast of a larger size would yield a wrong or
  // negative length.
  return bytes.size() > static_cast<std::size_t>(INT32_MAX)
             ? 0
             : static_cast<std::int32_t>(bytes.size());
}

// The result borrows the scale list and the mask image from the request, so the request must
// outlive each call that uses these options.
imgseek_search_options OptionsOf(const SearchRequest& request) {
  imgseek_search_options options;
  // Runs before the assignments, so that fields the request does not set keep the library's
  // defaults.
  imgseek_search_options_init(&options);
  options.threshold = request.threshold;
  options.max_results = request.limit;
  options.threads = request.threads;
  if (request.region) {
    options.region_x = request.regionX, options.region_y = request.regionY;
    options.region_width = request.regionWidth, options.region_height = request.regionHeight;
  }
  options.mode = request.colour ? IMGSEEK_COLOR : IMGSEEK_GRAY;
  if (request.alphaMask) options.mask_kind = IMGSEEK_MASK_ALPHA;
  // Comes after the alpha test and overwrites its choice: with both set, the mask image wins.
  if (request.maskImage != nullptr)
    options.mask_kind = IMGSEEK_MASK_IMAGE, options.mask = request.maskImage;
  if (!request.scales.empty()) {
    options.scales = request.scales.data();
    options.scale_count = static_cast<std::int32_t>(request.scales.size());
  }
  return options;
}

// One call's answer copied out of the library's block.
template <class Call>
SearchAnswer Answer(Call call) {
  SearchAnswer answer;
  // The struct's size is filled in before the call, as the library receives info by pointer.
  answer.info.size = sizeof answer.info;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  answer.status = call(&matches, &count, &answer.info);
  // Ownership is taken before the copy, which can throw when memory runs out; the block is then
  // still freed.
  std::unique_ptr<imgseek_match, LibraryFree> block(matches);
  if (matches != nullptr) answer.matches.assign(matches, matches + count);
  return answer;
}

}  // namespace

SearchAnswer CallSearch(const std::vector<unsigned char>& source,
                        const std::vector<unsigned char>& templ, const SearchRequest& request) {
  const imgseek_image s{source.data(), Length(source), IMGSEEK_ENCODED, 0, 0, 0};
  const imgseek_image t{templ.data(), Length(templ), IMGSEEK_ENCODED, 0, 0, 0};
  const imgseek_search_options options = OptionsOf(request);
  return Answer([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
    return imgseek_search(&s, &t, &options, m, n, info);
  });
}

// The source descriptor is handed on untouched, and its pixels remain the caller's to free.
SearchAnswer CallSearchPixels(const imgseek_image& source, const std::vector<unsigned char>& templ,
                              const SearchRequest& request) {
  const imgseek_image t{templ.data(), Length(templ), IMGSEEK_ENCODED, 0, 0, 0};
  const imgseek_search_options options = OptionsOf(request);
  return Answer([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
    return imgseek_search(&source, &t, &options, m, n, info);
  });
}

// The list of templates must not be empty, because a source that fails to open is reported through
// a search with the first one.
std::vector<SearchAnswer> CallSourceSearches(
    const std::vector<unsigned char>& source,
    const std::vector<const std::vector<unsigned char>*>& templates, const SearchRequest& request) {
  const imgseek_image s{source.data(), Length(source), IMGSEEK_ENCODED, 0, 0, 0};
  imgseek_search_options options = OptionsOf(request);
  imgseek_source* opened = nullptr;
  if (imgseek_source_open(&s, &options, &opened) != IMGSEEK_OK) {
    // The source's failure, with the decoder's reason, as a search of it says it.
    return {CallSearch(source, *templates.front(), request)};
  }
  // Closes the source on every way out, including an exception while answers are collected.
  std::unique_ptr<imgseek_source, void (*)(imgseek_source*)> closing(
      opened, [](imgseek_source* o) { imgseek_source_close(o); });
  std::vector<SearchAnswer> answers;
  for (const std::vector<unsigned char>* templ : templates) {
    const imgseek_image t{templ->data(), Length(*templ), IMGSEEK_ENCODED, 0, 0, 0};
    answers.push_back(Answer([&](imgseek_match** m, std::int32_t* n, imgseek_search_info* info) {
      return imgseek_source_search(opened, &t, &options, m, n, info);
    }));
    // Not finding a template is an ordinary answer and the run goes on. A failing answer is kept
    // as the last one: if the second of three templates fails, two answers come back, so callers
    // cannot assume one per template.
    const int status = answers.back().status;
    if (status != IMGSEEK_OK && status != IMGSEEK_NOT_FOUND) break;  // the run ends at a failure
  }
  return answers;
}

EdgeAnswer CallEdges(const std::vector<unsigned char>& image, double low, double high,
                     bool replicate, int threads) {
  const imgseek_image i{image.data(), Length(image), IMGSEEK_ENCODED, 0, 0, 0};
  imgseek_edge_options options;
  imgseek_edge_options_init(&options);
  options.low = low, options.high = high, options.threads = threads;
  options.border = replicate ? IMGSEEK_BORDER_REPLICATE : IMGSEEK_BORDER_ZERO;
  EdgeAnswer answer;
  std::uint8_t* pixels = nullptr;
  std::int32_t width = 0, height = 0;
  answer.status = imgseek_edges(&i, &options, &pixels, &width, &height);
  std::unique_ptr<std::uint8_t, LibraryFree> block(pixels);
  // Without pixels, width and height stay 0 and only the status speaks.
  if (pixels != nullptr) {
    answer.width = width, answer.height = height;
    // Rows follow each other without padding, one byte per pixel: 640 x 400 gives 256000 bytes.
    // The factors are widened first so that the product is not formed in 32 bits.
    answer.pixels.assign(
        pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  }
  return answer;
}

std::string DecoderReason(const std::vector<unsigned char>& image) {
  const std::uint8_t pixel = 0;
  const imgseek_image source{image.data(), Length(image), IMGSEEK_ENCODED, 0, 0, 0};
  // A placeholder of one grey pixel with length 0, there only because a search needs a template;
  // the source's decoding is what is being asked about.
  const imgseek_image templ{&pixel, 0, IMGSEEK_GRAY8, 1, 1, 0};
  imgseek_search_info info{};
  info.size = sizeof info;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
  const std::int32_t status = imgseek_search(&source, &templ, nullptr, &matches, &count, &info);
  FreeMemory(matches);
  // Other statuses give an empty string, so an empty reason alone does not prove that the image
  // decoded. The text is copied into the returned string before the local info goes away.
  return status == IMGSEEK_SOURCE_UNDECODABLE ? info.reason : "";
}

std::optional<std::vector<unsigned char>> CallCannyBmp(const std::vector<unsigned char>& image,
                                                       double low, double high) {
  std::int32_t length = 0;
  std::unique_ptr<unsigned char, LibraryFree> bmp(
      GetCannyBmp(image.data(), Length(image), low, high, &length));
  if (!bmp) return std::nullopt;
  // The length set by the call bounds the copy; the block itself is freed on return.
  return std::vector<unsigned char>(bmp.get(), bmp.get() + length);
}

}  // namespace imgseek::tool
