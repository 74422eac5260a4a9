#include <cstring>

#include "decode/encoded_bytes.h"
#include "decode/palette_fill.h"

namespace imgseek {
namespace {

constexpr std::uint32_t Type(const char (&name)[5]) {
  return static_cast<std::uint32_t>(name[0]) << 24 | static_cast<std::uint32_t>(name[1]) << 16 |
         static_cast<std::uint32_t>(name[2]) << 8 | static_cast<std::uint32_t>(name[3]);
}

// A PLTE chunk of 256 black entries: length 768, type, 768 zero bytes, and the CRC-32 of the
// type and data (stb_image checks no CRC, other readers of the copy may).
constexpr std::uint32_t kBlackPlteCrc = 0xB330F488u;

void Put32Be(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

}  // namespace

// stb_image reads every PLTE chunk up to IEND into the same array, each over the entries before
// it, and looks pixels up once the image data is inflated. A black 256-entry PLTE placed right
// before the file's first one therefore leaves every entry the file gives as it was (a shorter
// later PLTE still keeps an earlier one's tail) and makes only the entries no PLTE gives black.
// The decoder's checks (a PLTE after IHDR, a tRNS after a PLTE, the entry count tRNS may name)
// meet the same counts as in the original, since the file's first PLTE follows at once.
void PngWithFullPalette(const unsigned char* data, std::int32_t length,
                        std::vector<unsigned char>& copy) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (length < 8 || std::memcmp(data, kSignature, 8) != 0) return;
  EncodedBytes in(data, length);
  in.Skip(8);
  int colorType = -1, depth = 0;
  std::int64_t firstPalette = -1;
  std::uint32_t mostEntries = 0;
  // The chunk walk of the decoder: a chunk's length, type, data and CRC, until IEND.
  while (!in.AtEnd()) {
    const std::int64_t chunkStart = in.pos;
    const std::uint32_t chunkLength = in.Get32Be();
    const std::uint32_t type = in.Get32Be();
    if (type == Type("IEND")) break;
    if (type == Type("IHDR")) {
      if (chunkLength != 13) return;  // refused by the decoder
      in.Skip(8);                     // width, height
      depth = static_cast<int>(in.Get8());
      colorType = static_cast<int>(in.Get8());
      in.Skip(3);
    } else {
      if (type == Type("PLTE")) {
        if (firstPalette < 0) firstPalette = chunkStart;
        if (chunkLength / 3 > mostEntries) mostEntries = chunkLength / 3;
      }
      in.Skip(chunkLength);
    }
    in.Skip(4);
  }
  // Only an indexed image looks its pixels up; depths 1, 2, 4 and 8 reach 2^depth entries.
  if (colorType != 3 || depth < 1 || depth > 8 || firstPalette < 0) return;
  if (mostEntries >= (std::uint32_t{1} << depth)) return;

  copy.reserve(static_cast<std::size_t>(length) + 780);
  copy.insert(copy.end(), data, data + firstPalette);
  Put32Be(copy, 768);
  copy.insert(copy.end(), {'P', 'L', 'T', 'E'});
  copy.resize(copy.size() + 768, 0);
  Put32Be(copy, kBlackPlteCrc);
  copy.insert(copy.end(), data + firstPalette, data + length);
}

}  // namespace imgseek
