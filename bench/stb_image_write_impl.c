/* stb_image_write from Debian's libstb-dev: encodes the benchmark's inputs in memory. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "scenes_encode.h"

/* The callback type of stb_image_write takes a non-const data pointer, so bench_append_bytes
   cannot be passed directly. */
static void Append(void* context, void* data, int size) { bench_append_bytes(context, data, size); }

int bench_encode_gray(int format, const unsigned char* gray, int w, int h, void* context) {
  /* A number other than 0 or 1 yields a JPEG. */
  switch (format) {
    case 0: return stbi_write_bmp_to_func(Append, context, w, h, 1, gray);
    case 1: return stbi_write_png_to_func(Append, context, w, h, 1, gray, w);
    default: return stbi_write_jpg_to_func(Append, context, w, h, 1, gray, 90);
  }
}

int bench_encode_rgba_png(const unsigned char* rgba, int w, int h, void* context) {
  /* The last argument is the row stride in bytes, four per pixel: 7680 for a width of 1920. */
  return stbi_write_png_to_func(Append, context, w, h, 4, rgba, 4 * w);
}

int bench_encode_rgb_jpeg(const unsigned char* rgb, int w, int h, int quality, void* context) {
  return stbi_write_jpg_to_func(Append, context, w, h, 3, rgb, quality);
}
