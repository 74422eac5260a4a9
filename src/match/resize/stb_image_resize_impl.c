/* stb_image_resize's implementation, compiled from the system's header in a unit of its own.
 * Its working blocks come from the library's C++ allocator (imgseek_resize_malloc), so that a
 * resize under exhausted memory fails like every other step: stbir_resize_uint8 returns 0. */
#include <stddef.h>

void* imgseek_resize_malloc(size_t size);
void imgseek_resize_free(void* block);

#define STBIR_MALLOC(size, context) ((void)(context), imgseek_resize_malloc(size))
#define STBIR_FREE(block, context) ((void)(context), imgseek_resize_free(block))
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>
