/* stb_image's JPEG steps (jpeg_steps.h). The header is compiled here a second time, static and
 * JPEG only, so that its internal functions can be called; its allocations go through the
 * decoder's allocator as in the decoder's own unit, and the unit is built with -fwrapv like it. */
#include "decode/formats/jpeg_steps.h"

#include <stdint.h>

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

#include "decode/formats/jpeg_block_reader.h"

/* Where a scan's decoding stands: the reader and each component's DC prediction. */
typedef struct {
  block_reader reader;
  int pred[4];
  int eob_run; /* a progressive AC scan's blocks left without coefficients */
} block_cursor;

/* What a scan reads one component's blocks with. */
typedef struct {
  const stbi__huffman *hdc, *hac;
  const stbi__int32 *wdc, *wac; /* when the scan is `wide` */
  const stbi__int16* fac;
  const stbi__uint16* dequant;
} scan_part;

struct imgseek_jpeg_steps {
  stbi__context s;
  stbi__jpeg* z;
  block_cursor cursor; /* the baseline scan being decoded */
  int units;           /* its units */
  int luma_per_unit;
  const stbi_uc** interval_starts; /* the restart intervals' data, when the scan is split */
  const stbi_uc* scan_end;         /* past the marker after the scan's data */
  int scan_marker;
  int wide;           /* the scan's AC codes go through `ac` */
  wide_ac ac[4];      /* for each AC table the scan uses */
  wide_ac dc[4];      /* the same for DC codes: bits 0-4 and 16-31 alone */
  scan_part parts[4]; /* by component */
  int planes;         /* every block goes to its component's plane, as stb_image's do */
};

imgseek_jpeg_steps* imgseek_jpeg_open(const unsigned char* data, int length, int planes) {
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
  j->planes = planes;
  /* For grey the driver writes pixels to its own image: the planes are never read. */
  for (i = 0; i < j->s.img_n && !planes; ++i) {
    STBI_FREE(j->z->img_comp[i].raw_data);
    j->z->img_comp[i].raw_data = NULL;
    j->z->img_comp[i].data = NULL;
  }
  return j;
}

void imgseek_jpeg_close(imgseek_jpeg_steps* j) {
  if (j == NULL) return;
  STBI_FREE((void*)j->interval_starts);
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
  scan->restart_interval = z->restart_interval;
  scan->luma_per_unit = 0;
  for (k = 0; k < z->scan_n; ++k)
    if (z->order[k] == 0) scan->luma_per_unit = scan->luma_h * scan->luma_v;
}

static int read_block_kept(const imgseek_jpeg_steps* j, block_cursor* c, short* data, int n) {
  const scan_part* p = &j->parts[n];
  return reader_block_wide(&c->reader, &c->pred[n], data, p->hdc, p->wdc, p->hac, p->wac,
                           p->dequant);
}

static int read_block_passed(const imgseek_jpeg_steps* j, block_cursor* c, int n) {
  const scan_part* p = &j->parts[n];
  return reader_block_wide(&c->reader, &c->pred[n], NULL, p->hdc, p->wdc, p->hac, p->wac, NULL);
}

static int decode_one_block(const imgseek_jpeg_steps* j, block_cursor* c, short* data, int n) {
  const scan_part* p = &j->parts[n];
  if (j->wide)
    return n == 0 || j->planes ? read_block_kept(j, c, data, n) : read_block_passed(j, c, n);
  return reader_block(&c->reader, &c->pred[n], data, p->hdc, p->hac, p->fac, p->dequant);
}

/* One unit of the scan with every block through the IDCT into its component's plane, where
 * stbi__parse_entropy_coded_data puts it. */
static int decode_unit_to_planes(const imgseek_jpeg_steps* j, block_cursor* c, int unit,
                                 short* data) {
  const stbi__jpeg* z = j->z;
  int k, x, y;
  if (z->scan_n == 1) {
    const int n = z->order[0], w = (z->img_comp[n].x + 7) >> 3;
    if (!decode_one_block(j, c, data, n)) return 0;
    z->idct_block_kernel(z->img_comp[n].data + z->img_comp[n].w2 * (unit / w) * 8 + (unit % w) * 8,
                         z->img_comp[n].w2, data);
    return 1;
  }
  for (k = 0; k < z->scan_n; ++k) {
    const int n = z->order[k];
    for (y = 0; y < z->img_comp[n].v; ++y)
      for (x = 0; x < z->img_comp[n].h; ++x) {
        const int x2 = ((unit % z->img_mcu_x) * z->img_comp[n].h + x) * 8;
        const int y2 = ((unit / z->img_mcu_x) * z->img_comp[n].v + y) * 8;
        if (!decode_one_block(j, c, data, n)) return 0;
        z->idct_block_kernel(z->img_comp[n].data + z->img_comp[n].w2 * y2 + x2, z->img_comp[n].w2,
                             data);
      }
  }
  return 1;
}

/* A baseline scan's tables, looked up once: its units, each component's Huffman, wide and
 * dequantisation tables. */
static void begin_scan(imgseek_jpeg_steps* j, int allow_wide) {
  stbi__jpeg* z = j->z;
  int k;
  imgseek_jpeg_scan scan;
  imgseek_jpeg_scan_of(j, &scan);
  j->units = scan.units;
  /* Building a wide table takes about as long as decoding 200 blocks. */
  j->wide = allow_wide && scan.units * (scan.interleaved ? 3 : 1) >= 2048;
  {
    int builtAc[4] = {0, 0, 0, 0}, builtDc[4] = {0, 0, 0, 0};
    for (k = 0; k < z->scan_n; ++k) {
      const int n = z->order[k], ha = z->img_comp[n].ha, hd = z->img_comp[n].hd;
      scan_part* part = &j->parts[n];
      part->hdc = z->huff_dc + hd;
      part->hac = z->huff_ac + ha;
      part->fac = z->fast_ac[ha];
      part->dequant = z->dequant[z->img_comp[n].tq];
      part->wdc = j->dc[hd];
      part->wac = j->ac[ha];
      if (!j->wide) continue;
      if (!builtAc[ha]) build_wide_ac(j->ac[ha], z->huff_ac + ha);
      if (!builtDc[hd]) build_wide_dc(j->dc[hd], z->huff_dc + hd);
      builtAc[ha] = builtDc[hd] = 1;
    }
  }
  j->luma_per_unit = scan.luma_per_unit;
}

static void cursor_start(block_cursor* c, const stbi_uc* pos, const stbi_uc* end) {
  reader_start(&c->reader, pos, end);
  c->pred[0] = c->pred[1] = c->pred[2] = c->pred[3] = 0;
  c->eob_run = 0;
}

/* stb_image's restart check after a unit of a scan, and the end of its data after the last:
 * 0 to go on, 1 when stb_image ends the scan here, -1 when it must decide. */
static int after_unit(imgseek_jpeg_steps* j, block_cursor* c, int last) {
  stbi__jpeg* z = j->z;
  if (--z->todo <= 0) {
    /* stb_image looks for a restart marker; not one, it ends the scan here. */
    if (!reader_at_marker(&c->reader)) return -1;
    z->s->img_buffer = c->reader.marker_end;
    if (!STBI__RESTART(c->reader.marker)) {
      z->marker = (unsigned char)c->reader.marker;
      return 1;
    }
    stbi__jpeg_reset(z);
    cursor_start(c, z->s->img_buffer, z->s->img_buffer_end);
  } else if (last) {
    /* The scan's last unit, no restart check after it: stb_image may or may not have read the
     * marker yet; without fill bytes before it, it then stands past it either way. */
    if (!reader_at_marker(&c->reader)) return -1;
    if (c->reader.marker_end != c->reader.marker_start + 2) return -1;
    z->s->img_buffer = c->reader.marker_end;
    z->marker = (unsigned char)c->reader.marker;
  }
  return 0;
}

/* One unit of a baseline scan in stbi__parse_entropy_coded_data's order: to the planes, or the
 * first component's blocks to `luma` (luma_per_unit of them) and the others read past. */
static int decode_unit(const imgseek_jpeg_steps* j, block_cursor* c, int unit, short* luma,
                       short* scratch) {
  const stbi__jpeg* z = j->z;
  int k, x, y;
  if (j->planes) return decode_unit_to_planes(j, c, unit, scratch);
  if (z->scan_n == 1) {
    const int n = z->order[0];
    return decode_one_block(j, c, n == 0 ? luma : scratch, n);
  }
  for (k = 0; k < z->scan_n; ++k) {
    const int n = z->order[k];
    for (y = 0; y < z->img_comp[n].v; ++y)
      for (x = 0; x < z->img_comp[n].h; ++x)
        if (!decode_one_block(j, c, n == 0 ? luma + 64 * (y * z->img_comp[0].h + x) : scratch, n))
          return 0;
  }
  return 1;
}

/* stbi__parse_entropy_coded_data for a baseline scan. -1: stb_image must decide. */
int imgseek_jpeg_decode_units(imgseek_jpeg_steps* j, int first, int count, short* luma,
                              int* ended) {
  stbi__jpeg* z = j->z;
  block_cursor* c = &j->cursor;
  STBI_SIMD_ALIGN(short, scratch[64]);
  int u;
  *ended = 0;
  if (first == 0) {
    begin_scan(j, 1);
    stbi__jpeg_reset(z);
    cursor_start(c, z->s->img_buffer, z->s->img_buffer_end);
  }
  for (u = 0; u < count; ++u) {
    int step;
    if (!decode_unit(j, c, first + u, luma ? luma + 64 * j->luma_per_unit * u : NULL, scratch))
      return -1;
    step = after_unit(j, c, first + u + 1 == j->units);
    if (step < 0) return -1;
    if (step > 0) {
      *ended = 1;
      return u + 1;
    }
  }
  return count;
}

/* The restart intervals of a baseline scan, found by their markers: stb_image's sequential
 * decode restarts at each of them, so each interval can be decoded apart, provided its blocks
 * end where its marker begins (checked as each is decoded). Only the layout an encoder writes
 * is split: exactly one restart marker after each interval but the last, no fill bytes, and
 * another marker after the last. */
int imgseek_jpeg_split_intervals(imgseek_jpeg_steps* j) {
  stbi__jpeg* z = j->z;
  const stbi_uc* p = z->s->img_buffer;
  const stbi_uc* end = z->s->img_buffer_end;
  int intervals, found = 0;
  begin_scan(j, 1);
  if (z->restart_interval <= 0) return 0;
  intervals = (j->units + z->restart_interval - 1) / z->restart_interval;
  if (intervals < 2) return 0;
  STBI_FREE((void*)j->interval_starts);
  j->interval_starts = (const stbi_uc**)stbi__malloc(sizeof(stbi_uc*) * (size_t)intervals);
  if (j->interval_starts == NULL) return 0;
  j->interval_starts[0] = p;
  for (;;) {
    p = (const stbi_uc*)memchr(p, 0xff, (size_t)(end - p));
    if (p == NULL || end - p < 2) return 0;
    if (p[1] == 0x00) {
      p += 2;
      continue;
    }
    if (p[1] == 0xff) return 0;
    if (!STBI__RESTART(p[1])) break;
    if (++found == intervals) return 0;
    j->interval_starts[found] = p + 2;
    p += 2;
  }
  if (found != intervals - 1) return 0;
  j->scan_end = p + 2;
  j->scan_marker = p[1];
  return intervals;
}

/* Interval k, from its own start with its own predictions, to `luma` (restart_interval units)
 * or the planes; 0 when it does not end exactly at its marker (or is corrupt). */
int imgseek_jpeg_decode_interval(const imgseek_jpeg_steps* j, int k, short* luma) {
  const stbi__jpeg* z = j->z;
  const int first = k * z->restart_interval;
  const int count = j->units - first < z->restart_interval ? j->units - first : z->restart_interval;
  const int intervals = (j->units + z->restart_interval - 1) / z->restart_interval;
  const stbi_uc* marker_end = k + 1 < intervals ? j->interval_starts[k + 1] : j->scan_end;
  block_cursor c;
  STBI_SIMD_ALIGN(short, scratch[64]);
  int u;
  cursor_start(&c, j->interval_starts[k], z->s->img_buffer_end);
  for (u = 0; u < count; ++u)
    if (!decode_unit(j, &c, first + u, luma ? luma + 64 * j->luma_per_unit * u : NULL, scratch))
      return 0;
  return reader_at_marker(&c.reader) && c.reader.marker_end == marker_end &&
         c.reader.marker_start + 2 == marker_end;
}

void imgseek_jpeg_end_intervals(imgseek_jpeg_steps* j) {
  j->z->s->img_buffer = j->scan_end;
  j->z->marker = (unsigned char)j->scan_marker;
}

/* stbi__parse_entropy_coded_data for a progressive scan, over the 64-bit reader: the same
 * coefficients into the decoder's own arrays. 0: stb_image must decide. */
int imgseek_jpeg_decode_progressive_scan(imgseek_jpeg_steps* j) {
  stbi__jpeg* z = j->z;
  block_cursor* c = &j->cursor;
  int u, k, x, y, units;
  begin_scan(j, 0);
  stbi__jpeg_reset(z);
  cursor_start(c, z->s->img_buffer, z->s->img_buffer_end);
  if (z->scan_n == 1) {
    const int n = z->order[0];
    const int w = (z->img_comp[n].x + 7) >> 3;
    const scan_part* p = &j->parts[n];
    units = w * ((z->img_comp[n].y + 7) >> 3);
    for (u = 0; u < units; ++u) {
      short* data = z->img_comp[n].coeff + 64 * ((u % w) + (u / w) * z->img_comp[n].coeff_w);
      const int ok = z->spec_start == 0
                         ? reader_block_prog_dc(&c->reader, &c->pred[n], data, p->hdc, z)
                         : reader_block_prog_ac(&c->reader, &c->eob_run, data, p->hac, p->fac, z);
      if (!ok) return 0;
      k = after_unit(j, c, u + 1 == units);
      if (k < 0) return 0;
      if (k > 0) return 1;
    }
    return 1;
  }
  units = z->img_mcu_x * z->img_mcu_y;
  for (u = 0; u < units; ++u) {
    for (k = 0; k < z->scan_n; ++k) {
      const int n = z->order[k];
      for (y = 0; y < z->img_comp[n].v; ++y)
        for (x = 0; x < z->img_comp[n].h; ++x) {
          const int x2 = (u % z->img_mcu_x) * z->img_comp[n].h + x;
          const int y2 = (u / z->img_mcu_x) * z->img_comp[n].v + y;
          short* data = z->img_comp[n].coeff + 64 * (x2 + y2 * z->img_comp[n].coeff_w);
          if (!reader_block_prog_dc(&c->reader, &c->pred[n], data, j->parts[n].hdc, z)) return 0;
        }
    }
    k = after_unit(j, c, u + 1 == units);
    if (k < 0) return 0;
    if (k > 0) return 1;
  }
  return 1;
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

void imgseek_jpeg_finish_planes(imgseek_jpeg_steps* j) { stbi__jpeg_finish(j->z); }

int imgseek_jpeg_colour_rows_ready(const imgseek_jpeg_steps* j) {
  return j->planes && (j->s.img_n == 1 || j->s.img_n == 3);
}

/* Row `row` of load_jpeg_image's four-channel output. Its resampling walks the rows with a
 * state (ystep, ypos, line0, line1) that advances one step a row; after `row` steps it stands
 * where this computes it, so that rows can be made in any order. */
void imgseek_jpeg_colour_row(const imgseek_jpeg_steps* j, int row, unsigned char* rgba,
                             unsigned char* lines) {
  const stbi__jpeg* z = j->z;
  const int width = (int)j->s.img_x, n = j->s.img_n;
  stbi_uc* coutput[3] = {NULL, NULL, NULL};
  int k, i;
  for (k = 0; k < n; ++k) {
    const int hs = z->img_h_max / z->img_comp[k].h, vs = z->img_v_max / z->img_comp[k].v;
    const int steps = (vs >> 1) + row, ystep = steps % vs, wraps = steps / vs;
    const int last = z->img_comp[k].y - 1;
    const int below = wraps < last ? wraps : last;
    const int above = wraps - 1 < 0 ? 0 : (wraps - 1 < last ? wraps - 1 : last);
    stbi_uc* line1 = z->img_comp[k].data + (size_t)z->img_comp[k].w2 * below;
    stbi_uc* line0 = z->img_comp[k].data + (size_t)z->img_comp[k].w2 * above;
    const int bottom = ystep >= (vs >> 1);
    stbi_uc* near_row = bottom ? line1 : line0;
    stbi_uc* far_row = bottom ? line0 : line1;
    stbi_uc* out = lines + (size_t)k * (width + 3);
    const int lores = (width + hs - 1) / hs;
    resample_row_func resample;
    if (hs == 1 && vs == 1) resample = resample_row_1;
    else if (hs == 1 && vs == 2) resample = stbi__resample_row_v_2;
    else if (hs == 2 && vs == 1) resample = stbi__resample_row_h_2;
    else if (hs == 2 && vs == 2) resample = z->resample_row_hv_2_kernel;
    else resample = stbi__resample_row_generic;
    coutput[k] = resample(out, near_row, far_row, lores, hs);
  }
  if (n == 3) {
    const int is_rgb = z->rgb == 3 || (z->app14_color_transform == 0 && !z->jfif);
    if (is_rgb) {
      for (i = 0; i < width; ++i) {
        rgba[4 * i] = coutput[0][i];
        rgba[4 * i + 1] = coutput[1][i];
        rgba[4 * i + 2] = coutput[2][i];
        rgba[4 * i + 3] = 255;
      }
    } else {
      z->YCbCr_to_RGB_kernel(rgba, coutput[0], coutput[1], coutput[2], width, 4);
    }
  } else {
    for (i = 0; i < width; ++i) {
      rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = coutput[0][i];
      rgba[4 * i + 3] = 255;
    }
  }
}
