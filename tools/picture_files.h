// Writing pictures: the file format chosen by the output's extension, and outputs that would
// overwrite an input refused.
#pragma once

#include <string>
#include <vector>

#include "decoded_image.h"
#include "file_io.h"

namespace imgseek::tool {

enum class PictureFormat { Png, Bmp, Jpeg };

// The format for `path` by its extension (.png, .bmp, .jpg, .jpeg, any case); `fallback` for
// standard output ("-") and names without an extension. Throws UsageError naming `option` for
// any other extension.
PictureFormat FormatForPath(const std::string& option, const std::string& path,
                            PictureFormat fallback);

// The picture as a file of that format (JPEG at quality 95); empty if the writer fails.
std::vector<unsigned char> EncodePicture(const Picture& picture, PictureFormat format);

// A grey picture as an 8-bit BMP laid out as the library writes its edge maps: the headers, a
// 256-entry grey palette, the rows bottom-up, each padded with zeros to a multiple of 4 bytes.
std::vector<unsigned char> GrayBmpFile(const Picture& grey);

// Throws UsageError when `output` names the same file as one of the inputs (a screenshot
// silently replaced by its annotated copy is lost).
void RefuseOverwritingInputs(const std::string& option, const std::string& output,
                             const std::vector<std::string>& inputs);

}  // namespace imgseek::tool
