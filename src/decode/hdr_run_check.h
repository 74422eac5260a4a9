// stb_image 2.27 reads a Radiance HDR scanline's runs until the row is full; a run count of 0,
// which is also what it reads past the end of the file, never fills it, and the decoder spins
// for ever (CVE-2021-42715). A flat row after run-length ones makes it start over and read the
// whole image flat from there, and past the end of the file it keeps the last pixel it could
// read, or, when it read none, whatever its stack held (0 from clang, the row's first pixel
// from gcc), so 500 bytes could claim 134 million pixels that are not in the file.
#pragma once

#include <cstdint>

namespace imgseek {

// For a Radiance HDR file: true when the decoder's reading of it ends, and the file holds every
// pixel it claims (4 bytes a pixel in flat form, whole runs in run-length form). A file whose
// rows turn flat holds its flat rows, and at least one whole pixel past the one the decoder
// takes apart; up to PixelsWithoutProportion pixels it may end earlier, as it always could.
// Walks the header and the scanlines with the decoder's own rules.
bool HdrDataIsComplete(const unsigned char* data, std::int32_t length);

// For a Radiance HDR file: true when a side of its header lies outside int, which each build's
// decoder reads as another size (HdrHeader::sideOutsideInt).
bool HdrSideOutsideInt(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
