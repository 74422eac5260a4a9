/*
 * Turns pictures into file bytes in memory and settles where they may go. FormatForPath picks the
 * format from the output name, EncodePicture passes the pixels to the stb writers, which hand
 * their output back through AppendBytes, and GrayBmpFile lays out a grey BMP by itself.
 * RefuseOverwritingInputs is a separate check, to be made before the output is written. Nothing
 * here writes to disk.
 */
#include "picture_files.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "tool_error.h"

namespace imgseek::tool {
namespace {

// The stb writers may deliver a file in several pieces, so each call appends; context is the
// vector that EncodePicture passes in.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The result includes the dot: shot.PNG gives ".png". A name that is only a dot and letters, such
// as .png, has no extension for std::filesystem and gives an empty string. The lambda takes
// unsigned char because tolower is undefined for negative values.
std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

PictureFormat FormatForPath(const std::string& option, const std::string& path,
                            PictureFormat fallback) {
  const std::string extension = LowerExtension(path);
  if (path == "-" || extension.empty()) return fallback;
  if (extension == ".png") return PictureFormat::Png;
  if (extension == ".bmp") return PictureFormat::Bmp;
  if (extension == ".jpg" || extension == ".jpeg") return PictureFormat::Jpeg;
  throw UsageError(option + " writes .png, .bmp or .jpg files, not '" + extension + "' ('" + path +
                   "')");
}

std::vector<unsigned char> EncodePicture(const Picture& picture, PictureFormat format) {
  std::vector<unsigned char> out;
  // stb's writers read the pixels of a picture without any as if it had some.
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.empty()) return out;
  int ok = 0;
  switch (format) {
    case PictureFormat::Png:
      // The last argument is the distance between rows in bytes; width times channels means rows
      // are packed without padding.
      ok =
          stbi_write_png_to_func(AppendBytes, &out, picture.width, picture.height, picture.channels,
                                 picture.pixels.data(), picture.width * picture.channels);
      break;
    case PictureFormat::Bmp:
      ok = stbi_write_bmp_to_func(AppendBytes, &out, picture.width, picture.height,
                                  picture.channels, picture.pixels.data());
      break;
    case PictureFormat::Jpeg:
      ok = stbi_write_jpg_to_func(AppendBytes, &out, picture.width, picture.height,
                                  picture.channels, picture.pixels.data(), 95);
      break;
  }
  // Drops whatever was appended before a failure, so callers can take an empty result as the sign
  // of one.
  if (ok == 0) out.clear();
  return out;
}

// Needs one byte per pixel, width times height of them, with the top row first.
std::vector<unsigned char> GrayBmpFile(const Picture& grey) {
  const std::size_t width = static_cast<std::size_t>(grey.width),
                    height = static_cast<std::size_t>(grey.height);
  // Rounds the row up to a multiple of 4: width 5 gives 8, width 8 stays 8. Pixels start at 1078,
  // after the two headers and 256 palette entries of 4 bytes.
  const std::size_t stride = (width + 3) & ~std::size_t{3}, offset = 14 + 40 + 1024;
  // Filling with zeros supplies the row padding and every header field not set below.
  std::vector<unsigned char> file(offset + stride * height, 0);
  // Writes the low byte first, as BMP requires: 1078 becomes 36 04 00 00 in hex.
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
  };
  file[0] = 'B', file[1] = 'M';
  put(2, static_cast<std::uint32_t>(file.size()), 4);
  put(10, static_cast<std::uint32_t>(offset), 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(width), 4);
  put(22, static_cast<std::uint32_t>(height), 4);
  put(26, 1, 2);
  put(28, 8, 2);
  put(34, static_cast<std::uint32_t>(stride * height), 4);
  // Sets blue, green and red alike and leaves the fourth byte 0, so entry 200 is C8 C8 C8 00 and
  // each pixel value shows as its own grey.
  for (std::uint32_t i = 0; i < 256; ++i) put(54 + 4 * i, i | i << 8 | i << 16, 4);
  for (std::size_t y = 0; y < height; ++y)
    std::copy_n(grey.pixels.begin() + static_cast<std::ptrdiff_t>(y * width), width,
                file.begin() + static_cast<std::ptrdiff_t>(offset + (height - 1 - y) * stride));
  return file;
}

void RefuseOverwritingInputs(const std::string& option, const std::string& output,
                             const std::vector<std::string>& inputs) {
  if (output == "-") return;
  for (const std::string& input : inputs) {
    if (input == "-") continue;
    std::error_code error;
    // Compares the files themselves, so another spelling of the path or a link is caught as well.
    // An output that does not exist yet makes the call return false, with the error code overload
    // keeping it from throwing.
    if (std::filesystem::equivalent(output, input, error))
      throw UsageError(option + " '" + output + "' is the input '" + input +
                       "'; write the picture elsewhere");
  }
}

}  // namespace imgseek::tool
