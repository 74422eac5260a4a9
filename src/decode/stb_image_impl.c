/* The decoder's implementation, compiled from the system's stb_image header with every format
 * on and no vertical flip. Allocations go through the decoder's allocator (zeroed blocks, a
 * ceiling on single requests, tracking per decode); the unit is built with -fwrapv, so the
 * decoder's signed overflows on corrupt data wrap instead of being undefined. */
#include "decode/decoder_allocator.h"

#define STBI_MALLOC(size) imgseek_decoder_malloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) imgseek_decoder_realloc_sized(block, oldSize, newSize)
#define STBI_FREE(block) imgseek_decoder_free(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

void imgseek_decoder_clear_failure_reason(void) { stbi__g_failure_reason = NULL; }
