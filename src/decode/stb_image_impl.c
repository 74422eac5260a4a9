/* The decoder's implementation, compiled from the system's stb_image header with its default
 * settings: every format on, no vertical flip, allocations through malloc and free. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
