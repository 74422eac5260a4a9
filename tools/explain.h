// Reasons for a refusal: which input failed and why, from the 1.1 status and its reason, so that
// the tool tells the user more than that a call gave nothing.
#pragma once

#include "decoded_image.h"
#include "file_io.h"

#include <string>

namespace imgseek::tool {

// InputError unless the input can be handed to the library: "'a.png' is empty", or a note
// that it exceeds the library's 32-bit length.
void RequirePassable(const InputFile& input);

// The decoder's reason in words a user reads: "the decoder does not read run-length BMP (BMP
// RLE)", or the reason as it is.
std::string DescribeReason(const std::string& reason);

// "'a.png' is not an image this library can decode", followed by ": " and the described reason
// when there is one.
std::string NotDecodable(const std::string& label, const std::string& reason);

// The decoded size of an input, or InputError: RequirePassable's, or "'a.png' is not an image
// this library can decode".
ImageSize RequireDecodable(const InputFile& input);

}  // namespace imgseek::tool
