/* The bridge between the C encoder unit and the C++ scenes. */
#ifndef IMGSEEK_BENCH_SCENES_ENCODE_H
#define IMGSEEK_BENCH_SCENES_ENCODE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Appends `size` bytes to the byte vector behind `context` (defined in scenes.cpp). */
void bench_append_bytes(void* context, const void* data, int size);

/* Encodes a grey image: format 0 BMP, 1 PNG, 2 JPEG (quality 90). Non-zero on success. */
int bench_encode_gray(int format, const unsigned char* gray, int w, int h, void* context);

/* Encodes RGBA pixels as PNG, as a screenshot is saved. Non-zero on success. */
int bench_encode_rgba_png(const unsigned char* rgba, int w, int h, void* context);

/* RGB bytes as a colour (YCbCr) JPEG of the given quality. Non-zero on success. */
int bench_encode_rgb_jpeg(const unsigned char* rgb, int w, int h, int quality, void* context);

#ifdef __cplusplus
}
#endif

#endif
