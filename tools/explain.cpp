/*
 * Checks inputs before use and words their refusals: length is tested first, then the library is
 * asked for the decoded size, and only a refusal costs a second call for the reason.
 */
#include "explain.h"

#include <cstdint>
#include <string>

#include "library_calls.h"
#include "tool_error.h"

namespace imgseek::tool {

std::string DescribeReason(const std::string& reason) {
  // Reasons are compared whole, case included. The original stays in brackets: "outofdata" becomes
  // "the file ends before its pixels do (outofdata)".
  static const struct {
    const char* reason;
    const char* words;
  } kKnown[] = {
      {"BMP RLE", "the decoder does not read run-length BMP"},
      {"unknown image type", "no decoder recognises its format"},
      {"outofdata", "the file ends before its pixels do"},
      {"bad png sig", "not a PNG file"},
  };
  for (const auto& known : kKnown)
    if (reason == known.reason) return std::string(known.words) + " (" + reason + ")";
  return reason;
}

std::string NotDecodable(const std::string& label, const std::string& reason) {
  const std::string message = label + " is not an image this library can decode";
  return reason.empty() ? message : message + ": " + DescribeReason(reason);
}

void RequirePassable(const InputFile& input) {
  if (input.bytes.empty()) throw InputError(input.label + " is empty");
  // The limit itself passes: 2147483647 bytes are accepted, 2147483648 are not.
  if (input.bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    throw InputError(input.label + " is " + std::to_string(input.bytes.size()) +
                     " bytes long; the library takes files of at most 2147483647 bytes");
  }
}

ImageSize RequireDecodable(const InputFile& input) {
  RequirePassable(input);
  const std::optional<ImageSize> size = DecodedSize(input.bytes);
  if (!size) throw InputError(NotDecodable(input.label, DecoderReason(input.bytes)));
  return *size;
}

}  // namespace imgseek::tool
