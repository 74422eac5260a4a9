// The 1.1 interface: imgseek_search or imgseek_edges on encoded files or pixel buffers of every
// format and row order, with fuzzed options (threshold, overlap, limit, region, threads, colour,
// masks, scales). Every status must be one of the interface's, every answer inside the rules:
// matches inside the source, scores within -1 and 1 (up to rounding), edges 0 or 255, nothing
// returned with a failing status. A pixel budget keeps each call small.
//   Input: two flag bytes, threshold, overlap, limit, threads, four 16-bit region values, two
//   scale bytes, then the images (pixel buffers: width, height and row order bytes, then their
//   bytes; encoded: a 16-bit length, then the file).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "imgseek.h"

namespace {

using imgseek::fuzz::FuzzInput;
using imgseek::fuzz::Require;
#define REQUIRE(rule) Require(rule, #rule)

// Keeps the buffers an image description points into.
struct Described {
  imgseek_image image{};
  std::vector<unsigned char> bytes;
};

int BytesPerPixel(std::int32_t format) {
  return format == IMGSEEK_GRAY8 ? 1 : format <= IMGSEEK_BGR24 ? 3 : 4;
}

Described Read(FuzzInput& in, bool pixels, std::int32_t format) {
  Described d;
  if (!pixels) {
    const std::size_t length = std::min<std::size_t>(in.Uint16(), in.size);
    d.bytes.assign(in.data, in.data + length);
    in.data += length, in.size -= length;
    d.image.data = d.bytes.empty() ? nullptr : d.bytes.data();
    d.image.length = static_cast<std::int64_t>(d.bytes.size());
    d.image.format = IMGSEEK_ENCODED;
    return d;
  }
  const int width = 1 + in.Byte() % 48, height = 1 + in.Byte() % 48, order = in.Byte() % 3;
  const int row = width * BytesPerPixel(format), span = order == 1 ? row + 5 : row;
  d.bytes.resize(static_cast<std::size_t>(span) * height);
  for (auto& b : d.bytes) b = in.Byte();
  d.image.format = format;
  d.image.width = width, d.image.height = height;
  d.image.data = d.bytes.data() + (order == 2 ? static_cast<std::size_t>(height - 1) * span : 0);
  d.image.stride = order == 0 ? 0 : order == 1 ? span : -span;
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in{data, size};
  const unsigned flags = in.Byte(), modes = in.Byte();
  imgseek_search_options o;
  imgseek_search_options_init(&o);
  o.threshold = imgseek::fuzz::CorrelationThreshold(in.Byte());
  o.max_overlap = in.Byte() / 255.0;
  o.max_results = in.Byte() % 8;
  o.threads = 1 + in.Byte() % 4;
  o.max_pixels = 4096;  // every image small, whatever its header claims
  const auto regionValue = [&] {
    return static_cast<std::int32_t>(static_cast<std::int16_t>(in.Uint16()));
  };
  const std::int32_t rx = regionValue(), ry = regionValue(), rw = regionValue(), rh = regionValue();
  if (modes & 16)
    o.region_x = rx, o.region_y = ry, o.region_width = rw % 80, o.region_height = rh % 80;
  o.mode = (modes & 1) ? IMGSEEK_COLOR : IMGSEEK_GRAY;
  o.mask_kind = (modes >> 1) & 3;  // 3 is not a kind: INVALID_ARGUMENT
  const double scales[2] = {0.1 + in.Byte() / 40.0, 0.1 + in.Byte() / 40.0};
  if (modes & 8) o.scales = scales, o.scale_count = 2;

  const std::int32_t sourceFormat = 1 + ((flags >> 2) & 7) % 5,
                     templateFormat = 1 + ((flags >> 5) & 7) % 5;
  const Described source = Read(in, flags & 1, sourceFormat);
  if (modes & 32) {
    imgseek_edge_options e;
    imgseek_edge_options_init(&e);
    e.low = o.threshold * 400 + 400, e.high = o.max_overlap * 800;
    e.border = (modes >> 6) & 1, e.threads = o.threads, e.max_pixels = 4096;
    std::uint8_t* pixels = nullptr;
    std::int32_t width = -1, height = -1;
    const std::int32_t status = imgseek_edges(&source.image, &e, &pixels, &width, &height);
    REQUIRE(status >= IMGSEEK_OK && status <= IMGSEEK_OUT_OF_MEMORY);
    if (status != IMGSEEK_OK) {
      REQUIRE(pixels == nullptr && width == 0 && height == 0);
      return 0;
    }
    // A file whose header gives it no pixels (a PNM of width 0) is undecodable, never an empty map.
    REQUIRE(pixels != nullptr && width > 0 && height > 0 &&
            static_cast<std::int64_t>(width) * height <= 4096);
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(width) * height; ++i)
      REQUIRE(pixels[i] == 0 || pixels[i] == 255);
    FreeMemory(pixels);
    return 0;
  }
  const Described templ = Read(in, flags & 2, templateFormat);
  Described mask;
  if (o.mask_kind == IMGSEEK_MASK_IMAGE) {
    mask = Read(in, true, IMGSEEK_GRAY8);
    if (in.Byte() & 1) mask.image.width = templ.image.width, mask.image.height = templ.image.height;
    if (mask.bytes.size() < static_cast<std::size_t>(mask.image.width) * mask.image.height)
      mask.bytes.resize(static_cast<std::size_t>(mask.image.width) * mask.image.height, 1);
    mask.image.data = mask.bytes.data(), mask.image.stride = 0;
    o.mask = &mask.image;
  }

  imgseek_match* matches = nullptr;
  std::int32_t count = -1;
  imgseek_search_info info{};
  info.size = sizeof info;
  const std::int32_t status =
      imgseek_search(&source.image, &templ.image, &o, &matches, &count, &info);
  REQUIRE(status >= IMGSEEK_OK && status <= IMGSEEK_OUT_OF_MEMORY);
  REQUIRE(std::memchr(info.reason, '\0', sizeof info.reason) != nullptr);
  if (status != IMGSEEK_OK) {
    REQUIRE(matches == nullptr && count == 0);
    return 0;
  }
  REQUIRE(matches != nullptr && count > 0);
  if (o.max_results > 0) REQUIRE(count <= o.max_results);
  for (std::int32_t i = 0; i < count; ++i) {
    const imgseek_match& m = matches[i];
    REQUIRE(m.x >= 0 && m.y >= 0 && m.width > 0 && m.height > 0);
    REQUIRE(m.x + m.width <= info.source_width && m.y + m.height <= info.source_height);
    REQUIRE(std::isfinite(m.score) && m.score >= -1.0 - 1e-9 && m.score <= 1.0 + 1e-9 &&
            m.score >= o.threshold);
    REQUIRE(o.scales == nullptr ? m.scale == 1.0 : (m.scale == scales[0] || m.scale == scales[1]));
    if (i > 0) REQUIRE(matches[i - 1].score >= m.score);
  }
  FreeMemory(matches);
  return 0;
}
