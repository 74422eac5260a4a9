/*
 * Drives libjpeg's compressor in memory, so that a test picks the scans of the JPEG it gets.
 * EverySingleBitScan builds a long script, and EncodeJpegScans copies such a script into libjpeg's
 * own scan table and encodes the pixels with it. An error from libjpeg ends the process through
 * Fail, so the encoder has no failure result to check.
 */
#include "support/jpeg_scans.h"

#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <cstdlib>

namespace imgseek::test {
namespace {

// A fixture that libjpeg refuses is a fault of the test itself; no exception crosses C code.
[[noreturn]] void Fail(j_common_ptr c) {
  (*c->err->output_message)(c);
  // libjpeg does not expect error_exit to return.
  std::abort();
}

// libjpeg's encoder refuses an Al above 10 for 8-bit samples.
constexpr int kEncoderMaxAl = 10;

}  // namespace

Bytes EncodeJpegScans(const std::vector<std::uint8_t>& pixels, int width, int height, int channels,
                      const std::vector<JpegScan>& scans) {
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  errors.error_exit = Fail;
  jpeg_create_compress(&c);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = channels;
  c.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 85, TRUE);
  // libjpeg keeps a pointer to the script rather than a copy, so the vector must live until
  // jpeg_finish_compress is done.
  std::vector<jpeg_scan_info> script;
  if (scans.empty()) {
    jpeg_simple_progression(&c);
  } else {
    for (const JpegScan& s : scans) {
      jpeg_scan_info info{};
      info.comps_in_scan = static_cast<int>(s.components.size());
      for (std::size_t i = 0; i < s.components.size(); ++i)
        info.component_index[i] = s.components[i];
      info.Ss = s.ss;
      info.Se = s.se;
      info.Ah = s.ah;
      info.Al = s.al;
      script.push_back(info);
    }
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  }
  jpeg_start_compress(&c, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * channels;
  for (int y = 0; y < height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + stride * y);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_finish_compress sets the final address and size of the malloc'ed output, so the copy has
  // to follow it.
  Bytes file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

// The first scan of a coefficient has ah 0 and each later one adds one bit, with ah one above al:
// (0, 10), (10, 9), down to (1, 0). A component's DC scans come before its AC scans, as
// progressive JPEG requires.
std::vector<JpegScan> EverySingleBitScan(int components) {
  std::vector<JpegScan> scans;
  for (int c = 0; c < components; ++c) {
    for (int al = kEncoderMaxAl; al >= 0; --al)
      scans.push_back({{c}, 0, 0, al == kEncoderMaxAl ? 0 : al + 1, al});
    for (int k = 1; k < 64; ++k)
      for (int al = kEncoderMaxAl; al >= 0; --al)
        scans.push_back({{c}, k, k, al == kEncoderMaxAl ? 0 : al + 1, al});
  }
  return scans;
}

}  // namespace imgseek::test
