// Reasons for a null result. The library reports every failure as null; the tool looks at the
// inputs itself to tell the user which one failed and why.
#pragma once

#include "decoded_image.h"
#include "file_io.h"

namespace imgseek::tool {

// The decoded size of an input, or InputError: "'a.png' is empty", "'a.png' is not an image
// this library can decode", or a note that it exceeds the library's 32-bit length.
ImageSize RequireDecodable(const InputFile& input);

}  // namespace imgseek::tool
