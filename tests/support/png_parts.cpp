/*
 * Builds PNG files as byte vectors and checks the framing of finished ones. Adam7Passes and
 * PngFilteredSize give the raw byte count of an image or pass, Deflated or DeflatedZeros turns
 * such bytes into a zlib stream, and PngFromChunks frames the caller's chunks in the order given.
 * Nothing checks that chunk contents fit the header, so a fixture can be malformed on purpose. No
 * state is kept between calls.
 */
#include "support/png_parts.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace imgseek::test {
namespace {

void Put32Be(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<unsigned char>(v >> shift));
}

void PutChunk(Bytes& out, const PngChunk& chunk) {
  Put32Be(out, static_cast<std::uint32_t>(chunk.data.size()));
  // Recorded after the length is written, because the CRC covers the type and data but not the
  // length.
  const std::size_t typeAt = out.size();
  out.insert(out.end(), chunk.type.begin(), chunk.type.end());
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  Put32Be(out, static_cast<std::uint32_t>(
                   crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt))));
}

}  // namespace

PngChunk PngHeader(int width, int height, int depth, int colorType, bool interlaced) {
  PngChunk ihdr{"IHDR", {}};
  Put32Be(ihdr.data, static_cast<std::uint32_t>(width));
  Put32Be(ihdr.data, static_cast<std::uint32_t>(height));
  ihdr.data.insert(ihdr.data.end(),
                   {static_cast<unsigned char>(depth), static_cast<unsigned char>(colorType), 0, 0,
                    static_cast<unsigned char>(interlaced ? 1 : 0)});
  return ihdr;
}

Bytes PngFromChunks(const std::vector<PngChunk>& chunks) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  for (const PngChunk& chunk : chunks) PutChunk(out, chunk);
  PutChunk(out, {"IEND", {}});
  return out;
}

bool PngChunksCarryTheirCrc(const Bytes& png) {
  const auto get32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(png[at]) << 24 |
           static_cast<std::uint32_t>(png[at + 1]) << 16 |
           static_cast<std::uint32_t>(png[at + 2]) << 8 | png[at + 3];
  };
  // Starts after the 8-byte signature, whose bytes are not compared. Twelve bytes is the smallest
  // chunk: length, type and CRC around no data.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = get32(at);
    if (at + 12 + length > png.size()) return false;
    const auto crc = static_cast<std::uint32_t>(crc32(0, png.data() + at + 4, length + 4));
    if (crc != get32(at + 8 + length)) return false;
    // IEND must also be the end of the file: bytes after it give false, as does running out of
    // chunks before it.
    if (std::string(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                    png.begin() + static_cast<std::ptrdiff_t>(at + 8)) == "IEND")
      return at + 12 == png.size();
    at += 12 + length;
  }
  return false;
}

Bytes Deflated(const Bytes& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("compress2 failed");
  out.resize(size);
  return out;
}

Bytes DeflatedZeros(std::uint64_t size,
                    const std::vector<std::pair<std::uint64_t, Bytes>>& patches) {
  z_stream z{};
  if (deflateInit(&z, 9) != Z_OK) throw std::runtime_error("deflateInit failed");
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  Bytes piece(kPiece), out;
  Bytes buffer(kPiece);
  for (std::uint64_t at = 0;;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, size - at));
    // The piece is reused, so patches from the previous round would otherwise repeat in this one.
    std::fill(piece.begin(), piece.end(), 0);
    // Offsets are absolute and tested byte by byte, so a patch may straddle pieces: two bytes at
    // 1048575 land at index 1048575 of the first piece and index 0 of the second.
    for (const auto& [offset, bytes] : patches)
      for (std::size_t i = 0; i < bytes.size(); ++i)
        if (offset + i >= at && offset + i < at + n)
          piece[static_cast<std::size_t>(offset + i - at)] = bytes[i];
    at += n;
    const bool last = at == size;
    z.next_in = piece.data();
    z.avail_in = static_cast<uInt>(n);
    int status;
    // A full output buffer may mean that more is pending. The last piece, which is empty when size
    // is 0, repeats until the stream's end is written.
    do {
      z.next_out = buffer.data();
      z.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      out.insert(out.end(), buffer.data(), z.next_out);
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    if (last) break;
  }
  deflateEnd(&z);
  return out;
}

std::uint64_t PngFilteredSize(std::uint64_t rowBytes, std::uint64_t rows) {
  return (rowBytes + 1) * rows;
}

std::vector<std::pair<std::uint32_t, std::uint32_t>> Adam7Passes(std::uint32_t width,
                                                                 std::uint32_t height) {
  static const std::uint32_t xOrigin[] = {0, 4, 0, 2, 0, 1, 0}, yOrigin[] = {0, 0, 4, 0, 2, 0, 1};
  static const std::uint32_t xStep[] = {8, 8, 4, 4, 2, 2, 1}, yStep[] = {8, 8, 8, 4, 4, 2, 2};
  std::vector<std::pair<std::uint32_t, std::uint32_t>> passes;
  for (int p = 0; p < 7; ++p) {
    // Rounds up the pixels left after the origin; the guard keeps the unsigned subtraction from
    // wrapping. In the second pass, width 5 gives (5 - 4 + 7) / 8 = 1 and width 4 gives 0.
    const std::uint32_t w = width > xOrigin[p] ? (width - xOrigin[p] + xStep[p] - 1) / xStep[p] : 0;
    const std::uint32_t h =
        height > yOrigin[p] ? (height - yOrigin[p] + yStep[p] - 1) / yStep[p] : 0;
    passes.emplace_back(w, h);
  }
  return passes;
}

}  // namespace imgseek::test
