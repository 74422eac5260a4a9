// The grey pixels of an encoded file, through the library's guarded decoder and through one
// bare stb_image call (what the library did before its guards), for comparing the two.
#pragma once

#include <cstdint>
#include <vector>

#include "support/image_files.h"

namespace imgseek::test {

// Empty when the decoder refuses the file; `width` and `height` are set only on success.
std::vector<std::uint8_t> DecodedGray(const Bytes& file, int& width, int& height);
std::vector<std::uint8_t> DecodedGray(const Bytes& file);

// stb_image asked for one channel; empty when it fails.
std::vector<std::uint8_t> BareDecodedGray(const Bytes& file);

}  // namespace imgseek::test
