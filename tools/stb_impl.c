/* The tool's own copy of the decoder and the PNG writer, from Debian's libstb-dev headers. The
 * decoder is the one the library uses, with the same defaults, so its answers explain the
 * library's. */
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
