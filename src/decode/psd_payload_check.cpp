#include "decode/encoded_bytes.h"
#include "decode/payload_checks.h"
#include "decode/psd_sections.h"

namespace imgseek {

bool PsdCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height) {
  EncodedBytes in(data, length);
  in.Skip(12);
  const std::int64_t channels = in.Get16Be();
  in.Skip(8);  // height and width
  const std::int64_t depth = in.Get16Be();
  in.Skip(2);  // colour mode
  std::int64_t offset = 0;
  if (!FindPsdImageData(data, length, offset)) return false;
  in.pos = offset;
  const unsigned compression = in.Get16Be();
  offset += 2;
  if (compression > 1 || (depth != 8 && depth != 16)) return true;  // refused by stb_image

  // stb_image reads the first four channels; a file without any channel has no pixels at all.
  const std::int64_t channelsRead = channels < 1 ? 1 : channels > 4 ? 4 : channels;
  const std::int64_t pixels = width * height;
  std::int64_t needed = 0;
  if (compression == 0) {
    needed = channelsRead * pixels * (depth / 8);
  } else {
    needed = channels * height * 2 + channelsRead * 2 * ((pixels + 127) / 128);
  }
  return offset + needed <= length;
}

}  // namespace imgseek
