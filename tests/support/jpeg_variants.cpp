/*
 * Turns a JpegVariant into libjpeg compressor settings and encodes the pixels to memory. The
 * colour decides three things that must agree: the channels of the input, the space libjpeg reads
 * it as and the space it stores. The order of the settings matters, because libjpeg's helpers
 * overwrite fields that the variant sets too. An error from libjpeg ends the process through Fail.
 */
#include "support/jpeg_variants.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <cstdlib>

namespace imgseek::test {
namespace {

// A fixture that libjpeg refuses is a fault of the test itself; no exception crosses C code.
[[noreturn]] void Fail(j_common_ptr c) {
  (*c->err->output_message)(c);
  std::abort();
}

// YCbCr takes RGB input and YCCK takes CMYK, since libjpeg does those two conversions itself.
J_COLOR_SPACE InputSpace(JpegColour colour) {
  switch (colour) {
    case JpegColour::Gray: return JCS_GRAYSCALE;
    case JpegColour::Cmyk:
    case JpegColour::Ycck: return JCS_CMYK;
    default: return JCS_RGB;
  }
}

J_COLOR_SPACE StoredSpace(JpegColour colour) {
  switch (colour) {
    case JpegColour::Gray: return JCS_GRAYSCALE;
    case JpegColour::Rgb: return JCS_RGB;
    case JpegColour::Cmyk: return JCS_CMYK;
    case JpegColour::Ycck: return JCS_YCCK;
    default: return JCS_YCbCr;
  }
}

}  // namespace

int JpegInputChannels(JpegColour colour) {
  switch (colour) {
    case JpegColour::Gray: return 1;
    case JpegColour::Cmyk:
    case JpegColour::Ycck: return 4;
    default: return 3;
  }
}

Bytes EncodeJpegVariant(const std::vector<std::uint8_t>& pixels, int width, int height,
                        const JpegVariant& variant) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  errors.error_exit = Fail;
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  const int channels = JpegInputChannels(variant.colour);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = channels;
  c.in_color_space = InputSpace(variant.colour);
  jpeg_set_defaults(&c);
  // This resets the sampling factors and the JFIF flag to suit the stored space, so it must come
  // before the lines that apply the variant's own.
  jpeg_set_colorspace(&c, StoredSpace(variant.colour));
  jpeg_set_quality(&c, variant.quality, TRUE);
  // num_components follows from the stored space (1, 3 or 4), so a grey file uses h[0] and v[0]
  // alone.
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = variant.h[i];
    c.comp_info[i].v_samp_factor = variant.v[i];
  }
  c.restart_interval = static_cast<unsigned int>(variant.restartMcus);
  c.optimize_coding = variant.optimised ? TRUE : FALSE;
  // The flag is cleared but not set here: jpeg_set_colorspace has already turned it on for grey
  // and YCbCr.
  if (!variant.jfif) c.write_JFIF_header = FALSE;
  // The script depends on the stored space and its component count, so it is chosen after both are
  // known.
  if (variant.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + stride * y);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

}  // namespace imgseek::test
