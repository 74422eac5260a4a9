#include "decode/encoded_bytes.h"
#include "decode/palette_fill.h"

namespace imgseek {
namespace {

std::int64_t FloorDiv4(std::int64_t x) { return x >= 0 ? x / 4 : -((-x + 3) / 4); }

void Put32Le(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

// stb_image's palette size comes from the pixel offset, not from biClrUsed: (offset - 14 -
// header) >> 2 entries of 4 bytes, or (offset - 38) / 3 entries of 3 bytes after a 12-byte
// header (it counts that header as 24 bytes). It reads the entries right after the header, then
// skips offset - 14 - header - entries x size bytes to the pixels. An offset inside the header
// gives a negative count: no entry is read at all.
void BmpWithFullPalette(const unsigned char* data, std::int32_t length,
                        std::vector<unsigned char>& copy) {
  EncodedBytes in(data, length);
  in.Skip(10);
  const auto offset = static_cast<std::int32_t>(in.Get32Le());
  const auto headerSize = static_cast<std::int32_t>(in.Get32Le());
  if (offset < 0) return;  // refused by the decoder
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return;
  const bool core = headerSize == 12;
  in.Skip(core ? 6 : 10);  // width, height, planes
  const unsigned bits = in.Get16Le();
  if (bits != 1 && bits != 4 && bits != 8) return;  // no palette, or refused by the decoder

  const std::int64_t start = 14 + headerSize;
  const int entryBytes = core ? 3 : 4;
  // C division truncates: for the 12-byte header the decoder's count rounds toward zero.
  const std::int64_t entries =
      core ? (std::int64_t{offset} - 38) / 3 : FloorDiv4(std::int64_t{offset} - start);
  const std::int64_t reachable = std::int64_t{1} << bits;
  // A count of 0 or above 256 is refused by the decoder.
  if (entries == 0 || entries > 256 || entries >= reachable) return;
  const std::int64_t held = entries > 0 ? entries : 0;
  const std::int64_t skip = std::int64_t{offset} - start - entries * entryBytes;
  const std::int64_t pixels = skip < 0 ? in.length : start + held * entryBytes + skip;

  // Header as the decoder reads it (zeros past the end), a full palette, the pixels.
  for (std::int64_t i = 0; i < start; ++i) copy.push_back(static_cast<unsigned char>(in.At(i)));
  for (std::int64_t e = 0; e < reachable; ++e)
    for (int b = 0; b < entryBytes; ++b)
      copy.push_back(e < held ? static_cast<unsigned char>(in.At(start + e * entryBytes + b)) : 0);
  // With the 12-byte header the decoder skips 12 bytes after the palette it counted.
  if (core) copy.resize(copy.size() + 12, 0);
  Put32Le(copy, 10, static_cast<std::uint32_t>(copy.size()));
  if (pixels < in.length) copy.insert(copy.end(), data + pixels, data + in.length);
}

}  // namespace imgseek
