// Which of stb_image's decoders will take a file, told from its first bytes the way stb_image's
// own format tests tell it.
#pragma once

#include <cstdint>

namespace imgseek {

enum class ImageFormat { Png, Bmp, Gif, Psd, Pic, Jpeg, Pnm, Hdr, Tga, Unknown };

ImageFormat SniffImageFormat(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
