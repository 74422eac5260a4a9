/*
 * Turns the start of a BMP file into the layout that DecodeBmpFast needs: size, row order, pixel
 * kind, palette or bit fields, and where the rows lie. ReadBmpHeader walks the fields in file
 * order through EncodedBytes, collects the colour masks in Masks, and derives a BmpField from each
 * when pixels need field extraction. Its refusals cover valid but unsupported layouts as well as
 * broken files, and DecodeBmpFast answers them with NotTaken. On a refusal the header may already
 * be partly filled, so its contents count only after true.
 */
#include "decode/formats/bmp_header.h"

#include "decode/encoded_bytes.h"

namespace imgseek {
namespace {

// stb_image's largest side.
constexpr std::int64_t kMaxSide = std::int64_t{1} << 24;

// Index of the highest set bit, or -1 for zero; the early return keeps the loop from running past
// bit 0.
int HighBit(std::uint32_t z) {
  if (z == 0) return -1;
  int n = 31;
  while ((z >> n) == 0) --n;
  return n;
}

// Each step clears the lowest set bit, so the loop runs once per set bit.
int BitCount(std::uint32_t a) {
  int n = 0;
  for (; a != 0; a &= a - 1) ++n;
  return n;
}

// The mask may have at most 8 set bits, since the count indexes nine-entry tables. For red 0x7c00
// the high bit is 14, so shift is 7 and drop is 3; multiply and widen stretch 5 bits to the full
// byte range: 31 * 0x21 >> 2 = 255. A mask below bit 7, such as 0x1f, gives a negative shift (-3).
BmpField FieldOf(std::uint32_t mask) {
  static constexpr unsigned kMultiply[9] = {0, 0xff, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
  static constexpr int kWiden[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
  const int bits = BitCount(mask);
  BmpField f;
  f.mask = mask;
  f.shift = HighBit(mask) - 7;
  f.drop = 8 - bits;
  f.multiply = kMultiply[bits];
  f.widen = kWiden[bits];
  return f;
}

struct Masks {
  std::uint32_t r = 0, g = 0, b = 0, a = 0;
  // Set only for raw 32-bit pixels; masks read from the file leave it false, so their zero alpha
  // stays transparent.
  bool alphaZeroMeansOpaque = false;
};

// stbi__bmp_set_mask_defaults: raw 16- and 32-bit pixels have fixed fields (16-bit ones keep
// the header's alpha mask); other raw depths none. Bit fields (3) keep the file's; any other
// value leaves the masks as they are.
void SetMaskDefaults(Masks& m, int bitsPerPixel, std::int32_t compression) {
  if (compression != 0) return;
  if (bitsPerPixel == 16) {
    m = Masks{31u << 10, 31u << 5, 31u, m.a, m.alphaZeroMeansOpaque};
  } else if (bitsPerPixel == 32) {
    m = Masks{0xffu << 16, 0xffu << 8, 0xffu, 0xffu << 24, true};
  } else {
    m = Masks{0, 0, 0, 0, m.alphaZeroMeansOpaque};
  }
}

}  // namespace

bool ReadBmpHeader(const unsigned char* data, std::int32_t length, BmpHeader& header) {
  EncodedBytes in(data, length);
  if (in.Get8() != 'B' || in.Get8() != 'M') return false;
  in.Skip(8);  // file size, reserved
  const auto offset = static_cast<std::int32_t>(in.Get32Le());
  const auto headerSize = static_cast<std::int32_t>(in.Get32Le());
  // Bytes before the info header; grows by 12 when separate colour masks follow it, so that
  // headerEnd lands after them.
  std::int64_t extraRead = 14;
  if (offset < 0) return false;
  if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 &&
      headerSize != 124)
    return false;
  std::uint32_t width = 0, height = 0;
  if (headerSize == 12) {
    width = in.Get16Le();
    height = in.Get16Le();
  } else {
    width = in.Get32Le();
    height = in.Get32Le();
  }
  if (in.Get16Le() != 1) return false;
  const int bits = static_cast<int>(in.Get16Le());
  Masks m;
  if (headerSize != 12) {
    const auto compression = static_cast<std::int32_t>(in.Get32Le());
    if (compression == 1 || compression == 2 || compression >= 4) return false;
    if (compression == 3 && bits != 16 && bits != 32) return false;
    in.Skip(20);  // image size, resolutions, colours used and important
    if (headerSize == 40 || headerSize == 56) {
      if (headerSize == 56) in.Skip(16);
      if (bits == 16 || bits == 32) {
        if (compression == 0) {
          SetMaskDefaults(m, bits, compression);
        } else if (compression == 3) {
          m.r = in.Get32Le();
          m.g = in.Get32Le();
          m.b = in.Get32Le();
          extraRead += 12;
          if (m.r == m.g && m.g == m.b) return false;
        } else {
          // Only a negative compression value gets here, as 1, 2 and everything from 4 up were
          // refused above.
          return false;
        }
      }
    } else {
      m.r = in.Get32Le();
      m.g = in.Get32Le();
      m.b = in.Get32Le();
      m.a = in.Get32Le();
      if (compression != 3) SetMaskDefaults(m, bits, compression);
      in.Skip(52);  // colour space and its parameters
      if (headerSize == 124) in.Skip(16);
    }
  }
  // Every header field must have come from the file: past its end the decoder's reads stop
  // moving, which changes where it thinks the header ends.
  const std::int64_t headerEnd = extraRead + headerSize;
  if (headerEnd > length) return false;

  // A positive height is stored bottom-up; the decoder takes the magnitude of a negative one.
  const auto signedHeight = static_cast<std::int32_t>(height);
  // Widened before negating, because -2^31 has no positive counterpart in 32 bits.
  const std::int64_t rows =
      signedHeight < 0 ? -static_cast<std::int64_t>(signedHeight) : signedHeight;
  if (rows > kMaxSide || width > kMaxSide || rows == 0 || width == 0) return false;
  if (static_cast<std::int64_t>(width) * rows * 4 > 0x7fffffff) return false;

  std::int64_t paletteSize = 0;
  if (headerSize == 12) {
    if (bits < 24)
      paletteSize = (std::int64_t{offset} - extraRead - 24) / 3;  // C division truncates
  } else if (bits < 16) {
    // With a 40-byte header and offset 1078, 1078 - 14 - 40 = 1024 bytes make 256 entries.
    const std::int64_t bytes = std::int64_t{offset} - extraRead - headerSize;
    paletteSize = bytes >= 0 ? bytes / 4 : -((-bytes + 3) / 4);  // an arithmetic shift floors
  }
  // From 16 bits a pixel up, a header other than the 12-byte one has no palette size, so its
  // pixels must start right at headerEnd (54 for a plain 40-byte header).
  if (paletteSize == 0 && offset != headerEnd) return false;

  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(rows);
  header.bottomUp = signedHeight > 0;
  header.channelsInFile = bits == 24 && m.a == 0xff000000u ? 3 : (m.a != 0 ? 4 : 3);
  std::int64_t rowBytes = 0;
  if (bits < 16) {
    // Bounds the writes into header.palette below.
    if (paletteSize < 1 || paletteSize > 256) return false;
    if (bits != 1 && bits != 4 && bits != 8) return false;
    const int entryBytes = headerSize == 12 ? 3 : 4;
    const std::int64_t skip =
        std::int64_t{offset} - extraRead - headerSize - paletteSize * entryBytes;
    if (skip < 0) return false;
    for (std::int64_t i = 0; i < paletteSize; ++i) {
      const std::int64_t at = headerEnd + i * entryBytes;
      // Entries are stored blue first and kept red first; At yields 0 for bytes past the end of
      // the file.
      header.palette[i][2] = static_cast<std::uint8_t>(in.At(at));
      header.palette[i][1] = static_cast<std::uint8_t>(in.At(at + 1));
      header.palette[i][0] = static_cast<std::uint8_t>(in.At(at + 2));
    }
    // The terms add up to offset; skip is the gap between the palette and the pixels.
    header.firstRow = headerEnd + paletteSize * entryBytes + skip;
    header.pixels = bits == 1   ? BmpPixels::Palette1
                    : bits == 4 ? BmpPixels::Palette4
                                : BmpPixels::Palette8;
    rowBytes = bits == 1   ? (std::int64_t{width} + 7) >> 3
               : bits == 4 ? (std::int64_t{width} + 1) >> 1
                           : width;
    // Rows are padded to a multiple of 4 bytes: 5 bytes give (-5) & 3 = 3, a stride of 8.
    header.stride = rowBytes + ((-rowBytes) & 3);
  } else {
    if (paletteSize != 0) return false;  // a 16-bit core header: no fields, refused
    header.firstRow = headerEnd;
    if (bits == 24) {
      header.pixels = BmpPixels::Bgr24;
      rowBytes = 3 * std::int64_t{width};
      header.stride = rowBytes + ((-rowBytes) & 3);
    } else if (bits == 16 || bits == 32) {
      rowBytes = bits / 8 * std::int64_t{width};
      header.stride = bits == 16 ? rowBytes + ((-rowBytes) & 3) : rowBytes;
      // Exactly this layout can go through the four-byte row kernel; other masks need per-field
      // extraction.
      if (bits == 32 && m.b == 0xffu && m.g == 0xff00u && m.r == 0xff0000u && m.a == 0xff000000u) {
        header.pixels = BmpPixels::Bgra32;
      } else {
        if (m.r == 0 || m.g == 0 || m.b == 0) return false;
        // Keeps FieldOf's table index within range.
        if (BitCount(m.r) > 8 || BitCount(m.g) > 8 || BitCount(m.b) > 8 || BitCount(m.a) > 8)
          return false;
        header.pixels = bits == 16 ? BmpPixels::Fields16 : BmpPixels::Fields32;
        header.red = FieldOf(m.r);
        header.green = FieldOf(m.g);
        header.blue = FieldOf(m.b);
        if (m.a != 0) header.alpha = FieldOf(m.a);
      }
      header.hasAlphaField = m.a != 0;
    } else {
      return false;  // other depths: read by stb_image's generic 32-bit loop, left to it
    }
  }
  header.alphaZeroMeansOpaque = m.alphaZeroMeansOpaque;
  // The last row counts without its padding: 5 x 2 pixels of 24 bits from byte 54 need 54 + 16 +
  // 15 = 85 bytes, not 86. DecodeBmpFast reads rows without bounds checks and relies on this
  // result.
  return header.firstRow + header.stride * (rows - 1) + rowBytes <= length;
}

}  // namespace imgseek
