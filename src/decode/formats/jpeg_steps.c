/* stb_image's JPEG steps (jpeg_steps.h). The header is compiled here a second time, static and
 * JPEG only, so that its internal functions can be called; its allocations go through the
 * decoder's allocator as in the decoder's own unit, and the unit is built with -fwrapv like it. */
#include "decode/formats/jpeg_steps.h"

#include "decode/decoder_allocator.h"

#define STBI_MALLOC(size) imgseek_decoder_malloc(size)
#define STBI_REALLOC_SIZED(block, oldSize, newSize) \
  imgseek_decoder_realloc_sized(block, oldSize, newSize)
#define STBI_FREE(block) imgseek_decoder_free(block)
#define STB_IMAGE_STATIC
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

struct imgseek_jpeg_steps {
  stbi__context s;
  stbi__jpeg* z;
};

imgseek_jpeg_steps* imgseek_jpeg_open(const unsigned char* data, int length) {
  imgseek_jpeg_steps* j = (imgseek_jpeg_steps*)stbi__malloc(sizeof(imgseek_jpeg_steps));
  int i;
  if (j == NULL) return NULL;
  stbi__start_mem(&j->s, data, length);
  j->z = (stbi__jpeg*)stbi__malloc(sizeof(stbi__jpeg));
  if (j->z == NULL) {
    STBI_FREE(j);
    return NULL;
  }
  /* stbi__jpeg_load, then load_jpeg_image and stbi__decode_jpeg_image up to the frame. */
  j->z->s = &j->s;
  stbi__setup_jpeg(j->z);
  j->s.img_n = 0;
  for (i = 0; i < 4; ++i) {
    j->z->img_comp[i].raw_data = NULL;
    j->z->img_comp[i].raw_coeff = NULL;
    j->z->img_comp[i].linebuf = NULL;
  }
  j->z->restart_interval = 0;
  if (!stbi__decode_jpeg_header(j->z, STBI__SCAN_load)) {
    imgseek_jpeg_close(j);
    return NULL;
  }
  /* The driver writes pixels to its own image: the planes are never read. */
  for (i = 0; i < j->s.img_n; ++i) {
    STBI_FREE(j->z->img_comp[i].raw_data);
    j->z->img_comp[i].raw_data = NULL;
    j->z->img_comp[i].data = NULL;
  }
  return j;
}

void imgseek_jpeg_close(imgseek_jpeg_steps* j) {
  if (j == NULL) return;
  stbi__cleanup_jpeg(j->z);
  STBI_FREE(j->z);
  STBI_FREE(j);
}

void imgseek_jpeg_frame_of(const imgseek_jpeg_steps* j, imgseek_jpeg_frame* frame) {
  const stbi__jpeg* z = j->z;
  frame->width = (int)j->s.img_x;
  frame->height = (int)j->s.img_y;
  frame->components = j->s.img_n;
  frame->progressive = z->progressive;
  frame->luma_full = z->img_comp[0].h == z->img_h_max && z->img_comp[0].v == z->img_v_max;
  frame->luma_blocks_wide = (z->img_comp[0].x + 7) >> 3;
  frame->luma_blocks_high = (z->img_comp[0].y + 7) >> 3;
}

/* The loop of stbi__decode_jpeg_image, stopped at each scan header. */
int imgseek_jpeg_next_scan(imgseek_jpeg_steps* j) {
  stbi__jpeg* z = j->z;
  int m = stbi__get_marker(z);
  while (!stbi__EOI(m)) {
    if (stbi__SOS(m)) return stbi__process_scan_header(z) ? 1 : -1;
    if (stbi__DNL(m)) {
      int Ld = stbi__get16be(z->s);
      stbi__uint32 NL = stbi__get16be(z->s);
      if (Ld != 4) return -1;
      if (NL != z->s->img_y) return -1;
    } else if (!stbi__process_marker(z, m)) {
      return -1;
    }
    m = stbi__get_marker(z);
  }
  return 0;
}

void imgseek_jpeg_scan_of(const imgseek_jpeg_steps* j, imgseek_jpeg_scan* scan) {
  const stbi__jpeg* z = j->z;
  int k;
  scan->interleaved = z->scan_n != 1;
  if (scan->interleaved) {
    scan->units_per_row = z->img_mcu_x;
    scan->units = z->img_mcu_x * z->img_mcu_y;
    scan->luma_h = z->img_comp[0].h;
    scan->luma_v = z->img_comp[0].v;
  } else {
    const int n = z->order[0];
    scan->units_per_row = (z->img_comp[n].x + 7) >> 3;
    scan->units = scan->units_per_row * ((z->img_comp[n].y + 7) >> 3);
    scan->luma_h = 1;
    scan->luma_v = 1;
  }
  scan->luma_per_unit = 0;
  for (k = 0; k < z->scan_n; ++k)
    if (z->order[k] == 0) scan->luma_per_unit = scan->luma_h * scan->luma_v;
}

static int decode_one_block(stbi__jpeg* z, short* data, int n) {
  const int ha = z->img_comp[n].ha;
  return stbi__jpeg_decode_block(z, data, z->huff_dc + z->img_comp[n].hd, z->huff_ac + ha,
                                 z->fast_ac[ha], n, z->dequant[z->img_comp[n].tq]);
}

/* stbi__parse_entropy_coded_data for a baseline scan, the blocks of component 0 kept and the
 * others decoded into a scratch block that nothing reads. */
int imgseek_jpeg_decode_units(imgseek_jpeg_steps* j, int first, int count, short* luma,
                              int* ended) {
  stbi__jpeg* z = j->z;
  STBI_SIMD_ALIGN(short, scratch[64]);
  int u, k, x, y;
  *ended = 0;
  if (first == 0) stbi__jpeg_reset(z);
  for (u = 0; u < count; ++u) {
    if (z->scan_n == 1) {
      const int n = z->order[0];
      if (!decode_one_block(z, n == 0 ? luma + 64 * u : scratch, n)) return -1;
    } else {
      const int lumaPerUnit = z->img_comp[0].h * z->img_comp[0].v;
      for (k = 0; k < z->scan_n; ++k) {
        const int n = z->order[k];
        for (y = 0; y < z->img_comp[n].v; ++y)
          for (x = 0; x < z->img_comp[n].h; ++x) {
            short* data =
                n == 0 ? luma + 64 * (u * lumaPerUnit + y * z->img_comp[0].h + x) : scratch;
            if (!decode_one_block(z, data, n)) return -1;
          }
      }
    }
    if (--z->todo <= 0) {
      if (z->code_bits < 24) stbi__grow_buffer_unsafe(z);
      /* Not a restart: stb_image ends the scan here, the rest of it undecoded. */
      if (!STBI__RESTART(z->marker)) {
        *ended = 1;
        return u + 1;
      }
      stbi__jpeg_reset(z);
    }
  }
  return count;
}

int imgseek_jpeg_decode_progressive_scan(imgseek_jpeg_steps* j) {
  return stbi__parse_entropy_coded_data(j->z);
}

void imgseek_jpeg_end_scan(imgseek_jpeg_steps* j) {
  stbi__jpeg* z = j->z;
  if (z->marker == STBI__MARKER_none) {
    while (!stbi__at_eof(z->s)) {
      int x = stbi__get8(z->s);
      if (x == 255) {
        z->marker = stbi__get8(z->s);
        break;
      }
    }
  }
}

int imgseek_jpeg_gray_is_luma(const imgseek_jpeg_steps* j) {
  const stbi__jpeg* z = j->z;
  if (j->s.img_n == 1) return 1;
  if (j->s.img_n != 3) return 0;
  /* load_jpeg_image's is_rgb: then grey is computed from all three. */
  return !(z->rgb == 3 || (z->app14_color_transform == 0 && !z->jfif));
}

const short* imgseek_jpeg_luma_coefficients(const imgseek_jpeg_steps* j, int bx, int by) {
  const stbi__jpeg* z = j->z;
  return z->img_comp[0].coeff + 64 * (bx + by * z->img_comp[0].coeff_w);
}

const unsigned short* imgseek_jpeg_luma_dequant(const imgseek_jpeg_steps* j) {
  return j->z->dequant[j->z->img_comp[0].tq];
}

void imgseek_jpeg_idct(const imgseek_jpeg_steps* j, unsigned char* out, int stride,
                       short* coefficients) {
  j->z->idct_block_kernel(out, stride, coefficients);
}
