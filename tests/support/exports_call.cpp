/*
 * Wraps the two exports so that tests receive owning C++ values: each result is copied first, then
 * its block goes back through FreeMemory.
 */
#include "support/exports_call.h"

#include "imgseek.h"

namespace imgseek::test {

std::optional<std::string> Match(const Bytes& source, const Bytes& templ, double threshold) {
  char* text = MatchTemplateBytes(source.data(), static_cast<int32_t>(source.size()), templ.data(),
                                  static_cast<int32_t>(templ.size()), threshold);
  if (text == nullptr) return std::nullopt;
  std::string copy(text);
  FreeMemory(text);
  return copy;
}

CannyResult Canny(const Bytes& image, double threshold1, double threshold2) {
  CannyResult result;
  unsigned char* file = GetCannyBmp(image.data(), static_cast<int32_t>(image.size()), threshold1,
                                    threshold2, &result.outLength);
  if (file == nullptr) return result;
  result.null = false;
  // A block with no positive length still counts as a non-null result; file then stays empty,
  // which separates it from a null answer.
  if (result.outLength > 0) result.file.assign(file, file + result.outLength);
  FreeMemory(file);
  return result;
}

}  // namespace imgseek::test
