// stb_image 2.27 reads a Radiance HDR scanline's runs until the row is full; a run count of 0,
// which is also what it reads past the end of the file, never fills it, and the decoder spins
// for ever (CVE-2021-42715).
#pragma once

#include <cstdint>

namespace imgseek {

// For a Radiance HDR file: true when the decoder's reading of it ends, and the file holds every
// pixel it claims (4 bytes a pixel in flat form, whole runs in run-length form). Walks the
// header and the scanlines with the decoder's own rules.
bool HdrDataIsComplete(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
