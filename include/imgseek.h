/*
 * imgseek: template search and Canny edge maps over encoded images held in memory.
 *
 * Three functions are the whole interface. Images are complete encoded files (PNG, JPEG, BMP,
 * GIF, PSD, PIC, PNM, TGA or Radiance HDR) passed as a pointer and a byte count; both questions
 * are answered on one 8-bit grey channel, to which colour images are reduced while decoding.
 *
 * Ownership: every non-null result is a block that the library allocated; the caller owns it
 * and gives it back exactly once through FreeMemory, from any thread. Never release a result
 * with free(), delete or another allocator.
 *
 * Failures: every failure (a null pointer, a length of 0 or less, bytes that do not decode,
 * a template larger than the source, no match, exhausted memory) is a null result. No error
 * code, message or exception crosses the interface, and the causes cannot be told apart.
 *
 * Threads: calls may come from several threads at once; they share nothing. The work inside
 * one call is spread over the processors with OpenMP (OMP_NUM_THREADS applies).
 */
#ifndef IMGSEEK_H
#define IMGSEEK_H

#include <stdint.h>

#define IMGSEEK_VERSION_MAJOR 1
#define IMGSEEK_VERSION_MINOR 0
#define IMGSEEK_VERSION_PATCH 0
#define IMGSEEK_VERSION_STRING "1.0.0"

/* Calling convention: stdcall on 32-bit Windows (the callee removes its arguments), the
 * platform's own elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#  define IMGSEEK_CALL __stdcall
#else
#  define IMGSEEK_CALL
#endif

/* Export when building, import when consuming. On Windows the module-definition file names
 * the exports (undecorated, with fixed ordinals), so the build itself adds no attribute. */
#if defined(_WIN32)
#  if defined(IMGSEEK_BUILDING)
#    define IMGSEEK_API
#  else
#    define IMGSEEK_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define IMGSEEK_API __attribute__((visibility("default")))
#else
#  define IMGSEEK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Finds where a template occurs inside a source image.
 *
 * Every placement of the template that lies wholly inside the source is scored by normalised
 * cross-correlation (-1 to 1; an exact copy scores 1). Placements scoring at least `threshold`
 * are kept, and any placement that shares more than half of the template's area with a better
 * one is dropped. The survivors come back as one NUL-terminated line, best score first:
 *     "x,y,score|x,y,score|..."   e.g. "12,40,0.9877|100,7,0.9100"
 * x and y are the template's top-left corner (row 0 at the top); the score has four decimals
 * and a '.' as decimal point whatever the process locale.
 *
 * Returns null on any failure and when nothing reaches the threshold. Release with FreeMemory.
 */
IMGSEEK_API char* IMGSEEK_CALL MatchTemplateBytes(const unsigned char* sourceData, int32_t sourceLength,
                                                  const unsigned char* templateData,
                                                  int32_t templateLength, double threshold);

/*
 * Computes the Canny edge map of an image (5x5 Gaussian smoothing, Sobel gradients, non-maximum
 * suppression, double threshold, hysteresis) and returns it as a complete 8-bit grey BMP file:
 * white (255) edges on black (0), same width and height as the image.
 *
 * The thresholds are on the gradient-magnitude scale (0 to about 1442) and may come in either
 * order: the smaller is the low threshold, the larger the high one.
 *
 * If `outLength` is not null it receives the file's length in bytes, and 0 whenever the result
 * is null. Release the result with FreeMemory.
 */
IMGSEEK_API unsigned char* IMGSEEK_CALL GetCannyBmp(const unsigned char* imageData, int32_t imageLength,
                                                    double threshold1, double threshold2,
                                                    int32_t* outLength);

/* Releases a block returned by MatchTemplateBytes or GetCannyBmp. Does nothing for null. */
IMGSEEK_API void IMGSEEK_CALL FreeMemory(void* buffer);

#ifdef __cplusplus
}
#endif

#endif /* IMGSEEK_H */
