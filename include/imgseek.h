/*
 * imgseek: template search and Canny edge maps over images held in memory.
 *
 * Two interfaces, side by side:
 * - The three original functions (MatchTemplateBytes, GetCannyBmp, FreeMemory) take complete
 *   encoded files (PNG, JPEG, BMP, GIF, PSD, PIC, PNM, TGA or Radiance HDR) as a pointer and a
 *   byte count, and answer with text or a BMP file; every failure is one null result.
 * - The 1.1 interface (imgseek_search, imgseek_edges and their helpers) also takes raw pixel
 *   buffers (grey, RGB, BGR, RGBA, BGRA, any stride), answers with structured results, and
 *   says why it failed with a status code and a reason (info.reason, imgseek_last_reason);
 *   options choose the region, the number of answers, the overlap rule, the threads of the
 *   call, a pixel budget and the search modes.
 * By default both compare one 8-bit grey channel, to which colour is reduced with the decoder's
 * own luminance, (77 R + 150 G + 29 B) >> 8: a raw screenshot and its PNG give the same answers.
 * The 1.1 search can instead compare R, G and B, and mask template pixels by alpha or by a mask
 * image (imgseek_search_options.mode and mask_kind); edge maps are always computed on grey.
 *
 * Ownership: every non-null result is a block that the library allocated; the caller owns it
 * and gives it back exactly once through FreeMemory, from any thread. Never release a result
 * with free(), delete or another allocator.
 *
 * Threads: calls may come from several threads at once; they share nothing. The work inside
 * one call is spread over the processors by the library's own workers (OMP_NUM_THREADS sets
 * their default number; the 1.1 options can cap one call). A call runs on at most as many
 * threads as there are processors that the process may run on (on Linux its main thread's
 * allowed set with the calling thread's; on Windows the process's affinity mask): a larger
 * count, from the options or OMP_NUM_THREADS, is taken as that many, and the answers are the
 * same for every count. The workers are started by the first call that needs them, one kept
 * to each processor of the process (Linux), whichever thread makes that call; those of the
 * default number stay, asleep, until the process ends; those started beyond it for a call that
 * asked for more leave after 200 ms without work.
 */
#ifndef IMGSEEK_H
#define IMGSEEK_H

#include <stdint.h>

#define IMGSEEK_VERSION_MAJOR 1
#define IMGSEEK_VERSION_MINOR 1
#define IMGSEEK_VERSION_PATCH 0
#define IMGSEEK_VERSION_STRING "1.1.0"
/* major << 16 | minor << 8 | patch, as imgseek_version() answers at run time. */
#define IMGSEEK_VERSION_NUMBER \
  ((IMGSEEK_VERSION_MAJOR << 16) | (IMGSEEK_VERSION_MINOR << 8) | IMGSEEK_VERSION_PATCH)

/* Calling convention: stdcall on 32-bit Windows (the callee removes its arguments), the
 * platform's own elsewhere. */
#if defined(_WIN32) && !defined(_WIN64)
#define IMGSEEK_CALL __stdcall
#else
#define IMGSEEK_CALL
#endif

/* Export when building, import when consuming. On Windows the module-definition file names
 * the exports (undecorated, with fixed ordinals), so the build itself adds no attribute. */
#if defined(_WIN32)
#if defined(IMGSEEK_BUILDING)
#define IMGSEEK_API
#else
#define IMGSEEK_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define IMGSEEK_API __attribute__((visibility("default")))
#else
#define IMGSEEK_API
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
 * one is dropped. The score is compared and printed as computed, which can lie a rounding past
 * either end: about one exact copy in four computes as 1.0000000000000002 and one inverted copy
 * in four as -1.0000000000000002, which a threshold of -1 leaves out (the 1.1 interface clamps
 * instead, see imgseek_match); and about one in four a rounding inside, just below 1 (or above
 * -1), which a threshold of exactly 1 leaves out, here and in the 1.1 interface. The survivors
 * come back as one NUL-terminated line, best score first:
 *     "x,y,score|x,y,score|..."   e.g. "12,40,0.9877|100,7,0.9100"
 * x and y are the template's top-left corner (row 0 at the top); the score has four decimals
 * and a '.' as decimal point whatever the process locale.
 *
 * Returns null on any failure and when nothing reaches the threshold. Release with FreeMemory.
 */
IMGSEEK_API char* IMGSEEK_CALL MatchTemplateBytes(const unsigned char* sourceData,
                                                  int32_t sourceLength,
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
IMGSEEK_API unsigned char* IMGSEEK_CALL GetCannyBmp(const unsigned char* imageData,
                                                    int32_t imageLength, double threshold1,
                                                    double threshold2, int32_t* outLength);

/* Releases a block returned by MatchTemplateBytes, GetCannyBmp, imgseek_search or
 * imgseek_edges. Does nothing for null. */
IMGSEEK_API void IMGSEEK_CALL FreeMemory(void* buffer);

/* ---------------------------------------------------------------------------------------------
 * The 1.1 interface. Its names, fields and numbers never change; options structs grow only at
 * their end, behind their size field.
 * ------------------------------------------------------------------------------------------- */

typedef enum imgseek_status {
  IMGSEEK_OK = 0,                 /* found / done */
  IMGSEEK_NOT_FOUND = 1,          /* searched: nothing reached the threshold */
  IMGSEEK_INVALID_ARGUMENT = 2,   /* null pointer, bad length, size, stride, format or option */
  IMGSEEK_SOURCE_UNDECODABLE = 3, /* for imgseek_edges: the image */
  IMGSEEK_TEMPLATE_UNDECODABLE = 4,
  IMGSEEK_SOURCE_TOO_LARGE = 5, /* above the pixel ceiling (for imgseek_edges: the image) */
  IMGSEEK_TEMPLATE_TOO_LARGE = 6,
  IMGSEEK_TEMPLATE_LARGER = 7, /* wider or taller than the source, or than its region */
  IMGSEEK_OUT_OF_MEMORY = 8,
  IMGSEEK_SCREEN_UNAVAILABLE = 9 /* imgseek_screen.h: no display, a session that cannot be
                                    captured, or the capture refused */
} imgseek_status;

/* imgseek_image.format: an encoded file, or pixels of one byte per channel. */
enum {
  IMGSEEK_ENCODED = 0,
  IMGSEEK_GRAY8 = 1,
  IMGSEEK_RGB24 = 2,
  IMGSEEK_BGR24 = 3,
  IMGSEEK_RGBA32 = 4,
  IMGSEEK_BGRA32 = 5
};

/* imgseek_search_options.mode: what is compared. */
enum { IMGSEEK_GRAY = 0, IMGSEEK_COLOR = 1 };

/* imgseek_search_options.mask_kind: which template pixels take part. */
enum { IMGSEEK_MASK_NONE = 0, IMGSEEK_MASK_ALPHA = 1, IMGSEEK_MASK_IMAGE = 2 };

/* imgseek_edge_options.border: how smoothing and gradients read past the image's edge. */
enum { IMGSEEK_BORDER_ZERO = 0, IMGSEEK_BORDER_REPLICATE = 1 };

/* An image handed to the library; it is only read, and only inside width x height at its stride.
 * Colour is reduced to grey with (77 R + 150 G + 29 B) >> 8, except in IMGSEEK_COLOR mode; alpha
 * is read only for a template under IMGSEEK_MASK_ALPHA, and ignored otherwise (BGRX screenshots
 * are BGRA). */
typedef struct imgseek_image {
  const void* data;
  int64_t length; /* IMGSEEK_ENCODED: the file's byte count; pixel formats: ignored */
  int32_t format;
  int32_t width, height; /* pixel formats only */
  int32_t stride;        /* bytes from a row to the next; 0 = packed; negative = bottom-up rows,
                            data pointing at the top row */
} imgseek_image;

typedef struct imgseek_search_options {
  uint32_t size;       /* sizeof(imgseek_search_options), set by imgseek_search_options_init,
                          which fills the whole struct of this header (1.1: 96 bytes, 88 on 32-bit
                          Windows); fields added later come with an init that takes the size */
  double threshold;    /* 0.9: placements whose score, clamped to [-1, 1], is at least this are
                          kept: -1 or less keeps every placement that has a score, above 1 none */
  int32_t max_results; /* 0 = all; N = the first N of the full list */
  double max_overlap;  /* 0.5: a hit sharing more than this share of the template's area
                          with a better one is dropped (0 to 1) */
  int32_t region_x, region_y, region_width, region_height; /* width 0 = whole source */
  int32_t threads;    /* 0 = the default (OMP_NUM_THREADS, else every processor);
                         above the processors: as many as the processors */
  int64_t max_pixels; /* 0 = the library's ceiling; a lower budget per image for hosts */
  /* Since 1.1: the search modes. A caller whose size ends before a field gets its default. */
  int32_t mode;              /* IMGSEEK_GRAY; IMGSEEK_COLOR: see below */
  int32_t mask_kind;         /* IMGSEEK_MASK_NONE; ALPHA: the template's alpha (a template
                                without an alpha channel is INVALID_ARGUMENT); IMAGE: `mask` */
  const imgseek_image* mask; /* IMGSEEK_MASK_IMAGE: GRAY8 of the template's size, non-zero takes
                                part; otherwise ignored (NULL) */
  const double* scales;      /* NULL: scale 1 alone; else scale_count factors, each in [0.1, 10] */
  int32_t scale_count;       /* 0 */
} imgseek_search_options;

/*
 * The search modes, which combine with each other and with region, limit and threads (with the
 * defaults the answers are exactly those of the grey search):
 * - IMGSEEK_COLOR: source and template are compared as R, G and B (an encoded file is decoded
 *   to three channels, a GRAY8 buffer counts as R = G = B). With per-channel means over the
 *   window, the score is the sum over channels and pixels of (s - mean_s)(t - mean_t), divided
 *   by the square root of the product of the two sums of squares over all channels. A template
 *   without variance in any channel scores 0; a window without any is never a match.
 * - Masks: a template pixel takes part only where its alpha is at least 128 (ALPHA: an RGBA or
 *   BGRA buffer, or an encoded file with alpha) or where `mask` is non-zero (IMAGE). Means,
 *   cross terms and sums of squares run over those pixels alone, for the window too. A mask in
 *   which no pixel takes part is INVALID_ARGUMENT.
 * - Scales: the template (and its mask, taken again at 128) is resized by each factor, width and
 *   height rounded to the nearest pixel and at least 1 (a size equal to the template's own is
 *   the template itself); each hit carries its scale and its own width and height. A hit is
 *   dropped when it shares more than max_overlap of the smaller of the two rectangles' areas
 *   with a better one; equal scores go by row, column, then the smaller scale. A scale at which
 *   the template is larger than the source (or region) is skipped; TEMPLATE_LARGER only when no
 *   scale fits.
 *
 * Byte offsets of the fields, for callers in other languages (natural alignment, a double on 8):
 *                   size threshold max_results max_overlap region_x..h threads max_pixels
 *   every build:      0     8         16          24        32..44       48       56
 *                   mode mask_kind mask scales scale_count  sizeof
 *   64-bit builds:   64     68      72    80       88          96
 *   32-bit Windows:  64     68      72    76       80          88
 */

typedef struct imgseek_match {
  int32_t x, y, width, height; /* in the source's pixels, whatever the region */
  double score;                /* full precision, clamped to [-1, 1]; equal scores that were apart
                                  before clamping (1 and 1.0000000000000002) keep the computed order */
  double scale;                /* the scale factor of the hit: 1 unless scales were given */
} imgseek_match;

typedef struct imgseek_search_info {
  uint32_t size;     /* set by the caller: sizeof(imgseek_search_info) */
  double best_score; /* over all placements, also on a miss, clamped to [-1, 1]; NaN when none
                        could be scored */
  int32_t best_x, best_y;
  char reason[96]; /* for every failing status, which argument or image and why (the decoder's
                      word for the UNDECODABLE statuses), NUL-terminated, cut to 95 bytes;
                      empty after IMGSEEK_OK and NOT_FOUND. A copy: it outlives the call */
  int32_t source_width, source_height; /* the images' sizes in pixels once read, else 0 */
  int32_t template_width, template_height;
} imgseek_search_info;

typedef struct imgseek_edge_options {
  uint32_t size;      /* sizeof(imgseek_edge_options), set by imgseek_edge_options_init */
  double low, high;   /* 50, 150; either order */
  int32_t border;     /* IMGSEEK_BORDER_ZERO: GetCannyBmp's map; REPLICATE: no frame of edges */
  int32_t threads;    /* 0 = the default; capped at the processors, as in the search options */
  int64_t max_pixels; /* 0 = the library's ceiling */
} imgseek_edge_options;

/* The library's version at run time: major << 16 | minor << 8 | patch, and as text. */
IMGSEEK_API uint32_t IMGSEEK_CALL imgseek_version(void);
IMGSEEK_API const char* IMGSEEK_CALL imgseek_version_string(void);

/* A static English sentence for each status (and one for an unknown number); never null. */
IMGSEEK_API const char* IMGSEEK_CALL imgseek_status_text(int32_t status);

/* The calling thread's reason for its last 1.1 call that failed (any status but IMGSEEK_OK and
 * IMGSEEK_NOT_FOUND, which is an answer): which argument or image and why, e.g. "region 800,450
 * 40 x 200 is smaller than the template (48 x 48)"; "" after a success or a miss. Never null. The
 * text lies in a fixed buffer of the thread's own (nothing is allocated for it), valid and
 * unchanged until the same thread's next imgseek_search or imgseek_edges; copy it to keep it. It
 * serves imgseek_edges, which has no info, and callers that pass none. */
IMGSEEK_API const char* IMGSEEK_CALL imgseek_last_reason(void);

/* Fill the options with their defaults, size included. */
IMGSEEK_API void IMGSEEK_CALL imgseek_search_options_init(imgseek_search_options* options);
IMGSEEK_API void IMGSEEK_CALL imgseek_edge_options_init(imgseek_edge_options* options);

/*
 * Searches the source for the template (NULL options = defaults). On IMGSEEK_OK, *matches is a
 * block of *count entries, best first, equal scores by row then column (release it with
 * FreeMemory); with every other status *matches is NULL and *count 0. With default options the
 * answer is exactly MatchTemplateBytes' on the same images. `info` (NULL = not wanted, else its
 * size set) receives the best placement, also on a miss, and the reason of every failing status.
 */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_search(const imgseek_image* source,
                                                const imgseek_image* templ,
                                                const imgseek_search_options* options,
                                                imgseek_match** matches, int32_t* count,
                                                imgseek_search_info* info);

/*
 * The Canny edge map of an image: on IMGSEEK_OK, *pixels is a block of width x height bytes, 0 or
 * 255, top row first (release it with FreeMemory); otherwise NULL and 0. With the zero border it
 * holds exactly the pixels of GetCannyBmp's file.
 */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_edges(const imgseek_image* image,
                                               const imgseek_edge_options* options,
                                               uint8_t** pixels, int32_t* width, int32_t* height);

/*
 * Many templates against one image: a source prepared once. A source is read-only once opened
 * and may be searched by several threads at once; the caller's buffer is not read after
 * imgseek_source_open returns. Of the opening options only max_pixels (the source's budget) and
 * threads (decoding, reducing and splitting it) apply; every search takes its region, modes,
 * limits and threads from its own options, and its max_pixels bounds the templates and, as in
 * imgseek_search, the source. A source keeps the image as given (an encoded file's bytes, or
 * the pixels packed), its grey plane and, from the first colour search on, three colour planes.
 */
typedef struct imgseek_source imgseek_source; /* opaque */
/* Decodes or reads the image once (max_pixels and threads of `options` apply; NULL = defaults) and
 * keeps what every later search of it can share. *source is released with imgseek_source_close. */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_open(const imgseek_image* image,
                                                     const imgseek_search_options* options,
                                                     imgseek_source** source);
IMGSEEK_API void IMGSEEK_CALL imgseek_source_close(imgseek_source* source); /* NULL: nothing */
/* Exactly imgseek_search's answer for the image the source was opened with. */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search(imgseek_source* source,
                                                       const imgseek_image* templ,
                                                       const imgseek_search_options* options,
                                                       imgseek_match** matches, int32_t* count,
                                                       imgseek_search_info* info);
/* Several templates, one options for all: one block, the hits of template 0 first, then of 1, ...;
 * counts (template_count entries, the caller's array) receives how many each has. The answers are
 * those of template_count imgseek_source_search calls. IMGSEEK_OK when any template has a hit,
 * NOT_FOUND when none has; a template that cannot be read fails the whole call with its status. */
IMGSEEK_API int32_t IMGSEEK_CALL imgseek_source_search_many(
    imgseek_source* source, const imgseek_image* templates, int32_t template_count,
    const imgseek_search_options* options, imgseek_match** matches, int32_t* counts);

#ifdef __cplusplus
}
#endif

#endif /* IMGSEEK_H */
