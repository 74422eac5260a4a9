#include "decoded_image.h"

#include <climits>
#include <memory>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace imgseek::tool {

namespace {

struct StbFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::optional<Picture> DecodePicture(const std::vector<unsigned char>& bytes, int channels) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  Picture picture;
  int inFile = 0;
  std::unique_ptr<unsigned char, StbFree> pixels(stbi_load_from_memory(
      bytes.data(), static_cast<int>(bytes.size()), &picture.width, &picture.height, &inFile, channels));
  if (!pixels) return std::nullopt;
  picture.channels = channels;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height * channels;
  picture.pixels.assign(pixels.get(), pixels.get() + count);
  return picture;
}

std::optional<ImageSize> DecodedSize(const std::vector<unsigned char>& bytes) {
  // A full decode rather than a header peek: a file with a sound header and broken data
  // fails in the library, and must fail here too.
  std::optional<Picture> picture = DecodePicture(bytes, 1);
  if (!picture) return std::nullopt;
  return ImageSize{picture->width, picture->height};
}

std::vector<unsigned char> EncodePng(const Picture& picture) {
  std::vector<unsigned char> out;
  const int ok = stbi_write_png_to_func(AppendBytes, &out, picture.width, picture.height, picture.channels,
                                        picture.pixels.data(), picture.width * picture.channels);
  if (ok == 0) out.clear();
  return out;
}

}  // namespace imgseek::tool
