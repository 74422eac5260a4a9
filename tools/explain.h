// Reasons for a null result. The library reports every failure as null; the tool looks at the
// inputs itself to tell the user which one failed and why.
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
