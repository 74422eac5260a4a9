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

/* The entropy-coded data of a baseline scan, read 64 bits at a time.
 *
 * stb_image's reader holds at most 32 bits and takes the data a byte at a time, each byte
 * checked for 0xFF; two thirds of its decode go there and to the block loop around it. This
 * reader holds up to 64 and takes up to 8 bytes at once where none of them is 0xFF, which
 * changes how far ahead of the decoding the bytes are read, but not the bits decoded: both
 * decode the data bytes (0xFF 0x00 stuffing removed, 0xFF fill bytes skipped) up to the first
 * marker, then zeros, with stb_image's tables and steps. stb_image differs from that only where
 * a block runs past the data, which stb_image may refuse, pad or end, depending on how far it
 * had read. A segment (a restart interval, or the scan) is therefore taken only when its blocks
 * end inside its data with fewer than 8 bits left over, as an encoder leaves them, directly
 * before a marker: stb_image then sees the same marker, ends or restarts as it would, and
 * stands at the same byte. Anything else (bits used past the data, the file's end inside the
 * data, bytes after the blocks) makes the decode fall back to stb_image's own load. */
typedef struct {
  const stbi_uc* pos;
  const stbi_uc* end;
  uint64_t buf; /* `bits` valid bits at the top, then zeros */
  int bits;
  int padding;                 /* of the held bits, zeros past the data */
  int nomore;                  /* the data's marker was reached (or the file's end) */
  int eof;                     /* the file ended inside the data */
  int marker;                  /* the marker byte after 0xFF and any 0xFF fill bytes */
  const stbi_uc* marker_start; /* its first 0xFF */
  const stbi_uc* marker_end;   /* the byte after it */
} block_reader;

/* An AC code and its value found together from the next 11 bits (stb_image's table takes 9):
 * bits 0-4 the bits taken (0: not found this way), 5-8 the run of zeros, bit 9 the end of the
 * block, bit 10 a run of 16 zeros, bits 16-31 the coefficient. */
#define WIDE_BITS 11
#define WIDE_END_OF_BLOCK (1 << 9)
#define WIDE_SIXTEEN_ZEROS (1 << 10)
typedef stbi__int32 wide_ac[1 << WIDE_BITS];

/* The block loop's steps, inlined into it whatever the compiler's estimate. */
#if defined(__GNUC__)
#define ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define ALWAYS_INLINE inline
#endif

/* Where a scan's decoding stands: the reader and each component's DC prediction. */
typedef struct {
  block_reader reader;
  int pred[4];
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

static void reader_start(block_reader* r, const stbi_uc* pos, const stbi_uc* end) {
  r->pos = pos;
  r->end = end;
  r->buf = 0;
  r->bits = 0;
  r->padding = 0;
  r->nomore = 0;
  r->eof = 0;
  r->marker = STBI__MARKER_none;
  r->marker_start = r->marker_end = NULL;
}

/* stb_image's byte steps (stbi__grow_buffer_unsafe), until more than 56 bits are held. */
static void reader_fill_slowly(block_reader* r) {
  while (r->bits <= 56) {
    unsigned int b = 0;
    if (!r->nomore) {
      const stbi_uc* at = r->pos;
      if (r->pos < r->end) {
        b = *r->pos++;
      } else {
        r->eof = r->nomore = 1;
      }
      if (b == 0xff) {
        int c = r->pos < r->end ? *r->pos++ : (r->eof = 1, 0);
        while (c == 0xff) c = r->pos < r->end ? *r->pos++ : (r->eof = 1, 0);
        if (c != 0) {
          r->marker = c;
          r->marker_start = at;
          r->marker_end = r->pos;
          r->nomore = 1;
          b = 0;
        }
      }
    }
    if (r->nomore) r->padding += 8;
    r->buf |= (uint64_t)b << (56 - r->bits);
    r->bits += 8;
  }
}

static ALWAYS_INLINE void reader_fill(block_reader* r) {
  if (!r->nomore && r->end - r->pos >= 8) {
    const stbi_uc* p = r->pos;
    const uint64_t w = (uint64_t)p[0] << 56 | (uint64_t)p[1] << 48 | (uint64_t)p[2] << 40 |
                       (uint64_t)p[3] << 32 | (uint64_t)p[4] << 24 | (uint64_t)p[5] << 16 |
                       (uint64_t)p[6] << 8 | (uint64_t)p[7];
    const uint64_t inverted = ~w;
    /* A zero byte of ~w is a 0xFF byte of w. */
    if (((inverted - UINT64_C(0x0101010101010101)) & ~inverted & UINT64_C(0x8080808080808080)) ==
        0) {
      const int bytes = (64 - r->bits) >> 3;
      r->buf |= (w >> (64 - 8 * bytes)) << (64 - r->bits - 8 * bytes);
      r->bits += 8 * bytes;
      r->pos += bytes;
      return;
    }
  }
  reader_fill_slowly(r);
}

/* stbi__jpeg_huff_decode's lookup on the held bits (at least 16 of them). */
static ALWAYS_INLINE int reader_huff(block_reader* r, const stbi__huffman* h) {
  unsigned int temp;
  int c, k = h->fast[r->buf >> (64 - FAST_BITS)];
  if (k < 255) {
    const int s = h->size[k];
    r->buf <<= s;
    r->bits -= s;
    return h->values[k];
  }
  temp = (unsigned int)(r->buf >> 48);
  for (k = FAST_BITS + 1;; ++k)
    if (temp < h->maxcode[k]) break;
  if (k == 17) return -1;
  c = (int)((r->buf >> (64 - k)) & stbi__bmask[k]) + h->delta[k];
  r->buf <<= k;
  r->bits -= k;
  return h->values[c];
}

/* stbi__extend_receive: n (1 to 15) bits as a signed value. */
static ALWAYS_INLINE int reader_extend(block_reader* r, int n) {
  const int sgn = (int)(r->buf >> 63);
  const int k = (int)(r->buf >> (64 - n));
  r->buf <<= n;
  r->bits -= n;
  return k + (stbi__jbias[n] & (sgn - 1));
}

/* stbi__jpeg_decode_block's steps. A Huffman code and its value take at most 16 + 15 bits,
 * so 32 held bits cover one coefficient. */
static int reader_block(block_reader* r, int* pred, short data[64], const stbi__huffman* hdc,
                        const stbi__huffman* hac, const stbi__int16* fac,
                        const stbi__uint16* dequant) {
  int diff, dc, k, t;
  if (r->bits < 32) reader_fill(r);
  t = reader_huff(r, hdc);
  if (t < 0 || t > 15) return 0;
  memset(data, 0, 64 * sizeof(data[0]));
  diff = t ? reader_extend(r, t) : 0;
  dc = *pred + diff;
  *pred = dc;
  data[0] = (short)(dc * dequant[0]);
  k = 1;
  do {
    unsigned int zig;
    int rs, s;
    if (r->bits < 32) reader_fill(r);
    rs = fac[r->buf >> (64 - FAST_BITS)];
    if (rs) {
      k += (rs >> 4) & 15;
      s = rs & 15;
      r->buf <<= s;
      r->bits -= s;
      zig = stbi__jpeg_dezigzag[k++];
      data[zig] = (short)((rs >> 8) * dequant[zig]);
    } else {
      rs = reader_huff(r, hac);
      if (rs < 0) return 0;
      s = rs & 15;
      if (s == 0) {
        if (rs != 0xf0) break;
        k += 16;
      } else {
        k += rs >> 4;
        zig = stbi__jpeg_dezigzag[k++];
        data[zig] = (short)(reader_extend(r, s) * dequant[zig]);
      }
    }
  } while (k < 64);
  return 1;
}

/* The end of a segment's blocks: 1 when they end as an encoder leaves them (fewer than 8 bits
 * left, all of the data, the marker next), the marker then found and passed. */
static int reader_at_marker(block_reader* r) {
  const int left = r->bits - r->padding;
  if (r->eof || left < 0 || left >= 8) return 0;
  if (!r->nomore) {
    /* Every byte before the marker is held: the next is its 0xFF, or more data follows. */
    const stbi_uc* p = r->pos;
    if (p >= r->end || *p != 0xff) return 0;
    r->marker_start = p++;
    while (p < r->end && *p == 0xff) ++p;
    if (p >= r->end || *p == 0) return 0;
    r->marker = *p;
    r->marker_end = p + 1;
    r->nomore = 1;
  }
  return 1;
}

/* The wide table of one AC table, each entry what stb_image's lookup (stbi__jpeg_huff_decode)
 * and its value step (stbi__extend_receive) give for those 11 bits whatever follows them: a code
 * stb_image finds in at most 11 bits depends on those alone (its longer comparisons run on
 * limits whose lower 16 - k bits are zero). A code that is longer, not a code of the table, or
 * whose value runs past the 11 bits is left to the stepwise lookup. */
/* The symbol of the code the 11 bits `p` begin with and its length, or -1. */
static int wide_symbol(const stbi__huffman* h, int p, int* length) {
  const unsigned int temp = (unsigned int)p << (16 - WIDE_BITS);
  int k = h->fast[p >> (WIDE_BITS - FAST_BITS)], c;
  if (k < 255) {
    *length = h->size[k];
    return h->values[k];
  }
  for (k = FAST_BITS + 1; k <= WIDE_BITS; ++k)
    if (temp < h->maxcode[k]) break;
  if (k > WIDE_BITS) return -1;
  c = (int)((temp >> (16 - k)) & stbi__bmask[k]) + h->delta[k];
  if (c < 0 || c > 255 || h->size[c] != k) return -1;
  *length = k;
  return h->values[c];
}

/* The s bits after the code in `p` as stbi__extend_receive reads them. */
static int wide_value(int p, int length, int s) {
  const int bits = (p >> (WIDE_BITS - length - s)) & ((1 << s) - 1);
  return bits + (stbi__jbias[s] & ((bits >> (s - 1)) - 1));
}

static void build_wide_ac(wide_ac table, const stbi__huffman* h) {
  int p;
  for (p = 0; p < (1 << WIDE_BITS); ++p) {
    int length = 0, entry = 0;
    const int rs = wide_symbol(h, p, &length), s = rs & 15;
    if (rs < 0) {
      entry = 0;
    } else if (s == 0) {
      entry = length | (rs == 0xf0 ? WIDE_SIXTEEN_ZEROS : WIDE_END_OF_BLOCK);
    } else if (length + s <= WIDE_BITS) {
      entry = (int)((unsigned int)wide_value(p, length, s) << 16) | ((rs >> 4) << 5) | (length + s);
    }
    table[p] = entry;
  }
}

/* A DC difference: its bit count t (0 to 15; more is corrupt, left to the stepwise lookup). */
static void build_wide_dc(wide_ac table, const stbi__huffman* h) {
  int p;
  for (p = 0; p < (1 << WIDE_BITS); ++p) {
    int length = 0, entry = 0;
    const int t = wide_symbol(h, p, &length);
    if (t >= 0 && t <= 15 && length + t <= WIDE_BITS)
      entry = (int)((unsigned int)(t ? wide_value(p, length, t) : 0) << 16) | (length + t);
    table[p] = entry;
  }
}

/* reader_block with the wide table: the same coefficients from the same bits. Without `data`
 * the block is only read past (its DC prediction kept): a component grey does not show. */
static ALWAYS_INLINE int reader_block_wide(block_reader* r, int* pred, short* data,
                                           const stbi__huffman* hdc, const stbi__int32* wdc,
                                           const stbi__huffman* hac, const stbi__int32* wide,
                                           const stbi__uint16* dequant) {
  int diff, dc, k;
  if (r->bits < 32) reader_fill(r);
  k = wdc[r->buf >> (64 - WIDE_BITS)];
  if (k & 31) {
    r->buf <<= k & 31;
    r->bits -= k & 31;
    diff = k >> 16;
  } else {
    const int t = reader_huff(r, hdc);
    if (t < 0 || t > 15) return 0;
    diff = t ? reader_extend(r, t) : 0;
  }
  if (data) memset(data, 0, 64 * sizeof(data[0]));
  dc = *pred + diff;
  *pred = dc;
  if (data) data[0] = (short)(dc * dequant[0]);
  k = 1;
  do {
    int entry, rs, s;
    if (r->bits < 32) reader_fill(r);
    entry = wide[r->buf >> (64 - WIDE_BITS)];
    if (entry & 31) {
      r->buf <<= entry & 31;
      r->bits -= entry & 31;
      if (entry & WIDE_END_OF_BLOCK) break;
      if (entry & WIDE_SIXTEEN_ZEROS) {
        k += 16;
        continue;
      }
      k += (entry >> 5) & 15;
      if (data) {
        const unsigned int zig = stbi__jpeg_dezigzag[k];
        data[zig] = (short)((entry >> 16) * dequant[zig]);
      }
      ++k;
      continue;
    }
    rs = reader_huff(r, hac);
    if (rs < 0) return 0;
    s = rs & 15;
    if (s == 0) {
      if (rs != 0xf0) break;
      k += 16;
    } else {
      const int value = (k += rs >> 4, reader_extend(r, s));
      if (data) {
        const unsigned int zig = stbi__jpeg_dezigzag[k];
        data[zig] = (short)(value * dequant[zig]);
      }
      ++k;
    }
  } while (k < 64);
  return 1;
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
static void begin_scan(imgseek_jpeg_steps* j) {
  stbi__jpeg* z = j->z;
  int k;
  imgseek_jpeg_scan scan;
  imgseek_jpeg_scan_of(j, &scan);
  j->units = scan.units;
  /* Building a wide table takes about as long as decoding 200 blocks. */
  j->wide = scan.units * (scan.interleaved ? 3 : 1) >= 2048;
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
    begin_scan(j);
    stbi__jpeg_reset(z);
    cursor_start(c, z->s->img_buffer, z->s->img_buffer_end);
  }
  for (u = 0; u < count; ++u) {
    if (!decode_unit(j, c, first + u, luma ? luma + 64 * j->luma_per_unit * u : NULL, scratch))
      return -1;
    if (--z->todo <= 0) {
      /* stb_image looks for a restart marker; not one, it ends the scan here. */
      if (!reader_at_marker(&c->reader)) return -1;
      z->s->img_buffer = c->reader.marker_end;
      if (!STBI__RESTART(c->reader.marker)) {
        z->marker = (unsigned char)c->reader.marker;
        *ended = 1;
        return u + 1;
      }
      stbi__jpeg_reset(z);
      cursor_start(c, z->s->img_buffer, z->s->img_buffer_end);
    } else if (first + u + 1 == j->units) {
      /* The scan's last block, no restart check after it: stb_image may or may not have read
       * the marker yet; without fill bytes before it, it then stands past it either way. */
      if (!reader_at_marker(&c->reader)) return -1;
      if (c->reader.marker_end != c->reader.marker_start + 2) return -1;
      z->s->img_buffer = c->reader.marker_end;
      z->marker = (unsigned char)c->reader.marker;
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
  begin_scan(j);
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
