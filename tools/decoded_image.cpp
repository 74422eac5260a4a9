/*
 * Decodes image files held in memory into 8-bit pixel buffers and encodes such buffers as PNG.
 * Drawing, edge maps and grey pixels go straight through stb_image, while DecodedSize asks the
 * library's own edge-map export, so its answer is the size the library sees. For drawing, the
 * channel count is chosen from the file's first bytes before decoding, and ToRgb then brings the
 * result to three channels. Failure is reported as an empty optional or an empty vector.
 */
#include "decoded_image.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "imgseek.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace imgseek::tool {

namespace {

// Lets a unique_ptr own stb's buffer, so that it is released even if copying the pixels throws.
struct StbFree {
  void operator()(unsigned char* pixels) const { stbi_image_free(pixels); }
};

// Write callback for stb: `context` is the output vector, and appending keeps the pieces in order
// however many arrive.
void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// `requested` is the channel count to convert to, or 0 to keep the file's own. The size limit is
// needed because stb takes the length as an int.
std::optional<Picture> Decode(const std::vector<unsigned char>& bytes, int requested) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
  Picture picture;
  int inFile = 0;
  std::unique_ptr<unsigned char, StbFree> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &picture.width,
                            &picture.height, &inFile, requested));
  if (!pixels) return std::nullopt;
  // stb reports the file's channel count in `inFile` even when it converts, so the buffer's real
  // layout follows `requested` unless that is 0.
  picture.channels = requested != 0 ? requested : inFile;
  const std::size_t count =
      static_cast<std::size_t>(picture.width) * picture.height * picture.channels;
  picture.pixels.assign(pixels.get(), pixels.get() + count);
  return picture;
}

// RGB from 1 to 4 channels (grey, grey + alpha, RGB, RGBA); alpha is dropped.
Picture ToRgb(Picture picture) {
  if (picture.channels == 3) return picture;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  std::vector<unsigned char> rgb(count * 3);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* p = &picture.pixels[i * picture.channels];
    // With one or two channels p[1] is absent or alpha, so p[0] fills all three: grey 200 with
    // alpha 9 becomes 200, 200, 200.
    const bool grey = picture.channels < 3;
    rgb[i * 3] = p[0];
    rgb[i * 3 + 1] = grey ? p[0] : p[1];
    rgb[i * 3 + 2] = grey ? p[0] : p[2];
  }
  picture.pixels = std::move(rgb);
  picture.channels = 3;
  return picture;
}

// stb_image 2.27 crashes converting some PIC files to a requested channel count other than 4,
// and overflows its buffer converting 16-bit PNM samples; those two are read without conversion.
int SafeChannelRequest(const std::vector<unsigned char>& bytes) {
  const bool pic = bytes.size() >= 4 && bytes[0] == 0x53 && bytes[1] == 0x80 && bytes[2] == 0xF6 &&
                   bytes[3] == 0x34;
  // The fourth channel this yields is dropped later by ToRgb.
  if (pic) return 4;
  const bool pnm = bytes.size() >= 2 && bytes[0] == 'P' && (bytes[1] == '5' || bytes[1] == '6');
  return pnm ? 0 : 3;
}

}  // namespace

std::optional<ImageSize> DecodedSize(const std::vector<unsigned char>& bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
  // Thresholds above any gradient: the cheapest edge map, whose header holds the decoded size.
  std::int32_t length = 0;
  unsigned char* bmp =
      GetCannyBmp(bytes.data(), static_cast<std::int32_t>(bytes.size()), 1e9, 1e9, &length);
  if (bmp == nullptr) return std::nullopt;
  std::int32_t width = 0, height = 0;
  // A BMP header holds width at byte 18 and height at byte 22, both little-endian. Neither offset
  // is a multiple of four, hence memcpy instead of a pointer cast.
  std::memcpy(&width, bmp + 18, 4);
  std::memcpy(&height, bmp + 22, 4);
  // The map was allocated by the library and goes back through its own call, after both fields
  // have been copied out.
  FreeMemory(bmp);
  // GetCannyBmp answers a header of no pixels with an empty map; the tool has nothing to read.
  if (width == 0 || height == 0) return std::nullopt;
  return ImageSize{width, height};
}

std::optional<Picture> DecodeForDrawing(const std::vector<unsigned char>& bytes) {
  std::optional<Picture> picture = Decode(bytes, SafeChannelRequest(bytes));
  if (!picture) return std::nullopt;
  if (picture->channels == 3) return picture;
  // ToRgb understands one to four channels, so other counts stop here.
  if (picture->channels > 4) return std::nullopt;
  return ToRgb(std::move(*picture));
}

std::optional<Picture> DecodeEdgeMap(const std::vector<unsigned char>& bmp) {
  return Decode(bmp, 1);
}

std::vector<unsigned char> EncodePng(const Picture& picture) {
  std::vector<unsigned char> out;
  if (picture.width <= 0 || picture.height <= 0 || picture.pixels.empty()) return out;
  // The last argument is the row stride in bytes: rows are packed without padding, so 10 RGB
  // pixels take 30.
  const int ok =
      stbi_write_png_to_func(AppendBytes, &out, picture.width, picture.height, picture.channels,
                             picture.pixels.data(), picture.width * picture.channels);
  // Drops partial output, so that an empty result means failure.
  if (ok == 0) out.clear();
  return out;
}

// An empty result means the bytes could not be decoded; otherwise there is one byte per pixel, row
// by row, and the dimensions are not returned.
std::vector<unsigned char> DecodeGrey(const std::vector<unsigned char>& bytes) {
  int width = 0, height = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()),
                                                &width, &height, &channels, 1);
  if (pixels == nullptr) return {};
  std::vector<unsigned char> grey(
      pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  stbi_image_free(pixels);
  return grey;
}

}  // namespace imgseek::tool
