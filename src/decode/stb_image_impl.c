/* The decoder's implementation, compiled from the system's stb_image header with every format
 * on and no vertical flip. Allocations go through the decoder's allocator (zeroed blocks, a
 * ceiling on single requests, tracking per decode); the unit is built with -fwrapv, so the
 * decoder's signed overflows on corrupt data wrap instead of being undefined. */
#include "decode/decoder_allocator.h"

#define STBI_MALLOC(size) imgseek_decoder_malloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) \
  imgseek_decoder_realloc_sized(block, oldSize, newSize)
#define STBI_FREE(block) imgseek_decoder_free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

void imgseek_decoder_clear_failure_reason(void) { stbi__g_failure_reason = NULL; }

/* The size query tries every format and, when none takes the file, leaves "unknown image type"
 * as the reason. This asks the one format the file's first bytes name (ImageFormat's order:
 * PNG, BMP, GIF, PSD, PIC, JPEG, PNM, HDR, TGA) for its own reason, such as "BMP RLE". It only
 * reads headers, as the size query does. */
const char* imgseek_decoder_info_reason(const unsigned char* data, int length, int format) {
  static int (*const info[])(stbi__context*, int*, int*, int*) = {
      stbi__png_info,  stbi__bmp_info, stbi__gif_info, stbi__psd_info, stbi__pic_info,
      stbi__jpeg_info, stbi__pnm_info, stbi__hdr_info, stbi__tga_info};
  stbi__context s;
  int x = 0, y = 0, comp = 0;
  if (format < 0 || format >= (int)(sizeof info / sizeof info[0])) return NULL;
  stbi__g_failure_reason = NULL;
  stbi__start_mem(&s, data, length);
  if (info[format](&s, &x, &y, &comp)) return NULL;
  return stbi__g_failure_reason;
}
