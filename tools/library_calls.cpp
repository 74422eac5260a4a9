#include "library_calls.h"

#include <climits>
#include <cstdint>
#include <memory>

#include "imgseek.h"

namespace imgseek::tool {

namespace {

struct LibraryFree {
  void operator()(void* block) const { FreeMemory(block); }
};

// The exports take 32-bit lengths; a longer input is handed over as length 0, which the
// library refuses like any other bad input.
std::int32_t Length(const std::vector<unsigned char>& bytes) {
  return bytes.size() > static_cast<std::size_t>(INT32_MAX) ? 0 : static_cast<std::int32_t>(bytes.size());
}

}  // namespace

std::optional<std::string> CallMatchTemplate(const std::vector<unsigned char>& source,
                                             const std::vector<unsigned char>& templ, double threshold) {
  std::unique_ptr<char, LibraryFree> text(
      MatchTemplateBytes(source.data(), Length(source), templ.data(), Length(templ), threshold));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

std::optional<std::vector<unsigned char>> CallCannyBmp(const std::vector<unsigned char>& image, double low,
                                                       double high) {
  std::int32_t length = 0;
  std::unique_ptr<unsigned char, LibraryFree> bmp(GetCannyBmp(image.data(), Length(image), low, high, &length));
  if (!bmp) return std::nullopt;
  return std::vector<unsigned char>(bmp.get(), bmp.get() + length);
}

}  // namespace imgseek::tool
