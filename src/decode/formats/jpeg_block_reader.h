/* The reader of jpeg_steps.c: stb_image's block steps (baseline and progressive) over a 64-bit
 * reader of the same bits, and the wide tables that find a code with its value. Included by
 * that unit alone, after stb_image's implementation, whose types and tables it uses. */
#ifndef IMGSEEK_DECODE_FORMATS_JPEG_BLOCK_READER_H
#define IMGSEEK_DECODE_FORMATS_JPEG_BLOCK_READER_H

/* The entropy-coded data of a scan, read 64 bits at a time.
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

/* stbi__jpeg_get_bit: the next bit, nonzero when set. */
static ALWAYS_INLINE int reader_bit(block_reader* r) {
  int bit;
  if (r->bits < 32) reader_fill(r);
  bit = (int)(r->buf >> 63);
  r->buf <<= 1;
  r->bits -= 1;
  return bit;
}

/* stbi__jpeg_get_bits: the next n (1 to 14) bits, with at least n held. */
static ALWAYS_INLINE int reader_bits(block_reader* r, int n) {
  const int k = (int)(r->buf >> (64 - n));
  r->buf <<= n;
  r->bits -= n;
  return k;
}

/* stbi__jpeg_decode_block_prog_dc's steps; 0 where it fails. */
static int reader_block_prog_dc(block_reader* r, int* pred, short data[64],
                                const stbi__huffman* hdc, const stbi__jpeg* z) {
  if (z->spec_end != 0) return 0;
  if (r->bits < 32) reader_fill(r);
  if (z->succ_high == 0) {
    int diff, dc;
    const int t = reader_huff(r, hdc);
    if (t < 0 || t > 15) return 0;
    memset(data, 0, 64 * sizeof(data[0]));
    diff = t ? reader_extend(r, t) : 0;
    dc = *pred + diff;
    *pred = dc;
    data[0] = (short)(dc * (1 << z->succ_low));
  } else if (reader_bit(r)) {
    data[0] += (short)(1 << z->succ_low);
  }
  return 1;
}

/* stbi__jpeg_decode_block_prog_ac's steps, its run of empty blocks in `eob_run`; 0 where it
 * fails. */
static int reader_block_prog_ac(block_reader* r, int* eob_run, short data[64],
                                const stbi__huffman* hac, const stbi__int16* fac,
                                const stbi__jpeg* z) {
  int k;
  if (z->spec_start == 0) return 0;
  if (z->succ_high == 0) {
    const int shift = z->succ_low;
    if (*eob_run) {
      --*eob_run;
      return 1;
    }
    k = z->spec_start;
    do {
      unsigned int zig;
      int c, rs, s;
      if (r->bits < 32) reader_fill(r);
      c = fac[r->buf >> (64 - FAST_BITS)];
      if (c) {
        k += (c >> 4) & 15;
        s = c & 15;
        r->buf <<= s;
        r->bits -= s;
        zig = stbi__jpeg_dezigzag[k++];
        data[zig] = (short)((c >> 8) * (1 << shift));
      } else {
        int run;
        rs = reader_huff(r, hac);
        if (rs < 0) return 0;
        s = rs & 15;
        run = rs >> 4;
        if (s == 0) {
          if (run < 15) {
            *eob_run = (1 << run);
            if (run) *eob_run += reader_bits(r, run);
            --*eob_run;
            break;
          }
          k += 16;
        } else {
          k += run;
          zig = stbi__jpeg_dezigzag[k++];
          data[zig] = (short)(reader_extend(r, s) * (1 << shift));
        }
      }
    } while (k <= z->spec_end);
  } else {
    const short bit = (short)(1 << z->succ_low);
    if (*eob_run) {
      --*eob_run;
      for (k = z->spec_start; k <= z->spec_end; ++k) {
        short* p = &data[stbi__jpeg_dezigzag[k]];
        if (*p != 0)
          if (reader_bit(r))
            if ((*p & bit) == 0) {
              if (*p > 0) *p += bit;
              else *p -= bit;
            }
      }
    } else {
      k = z->spec_start;
      do {
        int run, s, rs;
        if (r->bits < 32) reader_fill(r);
        rs = reader_huff(r, hac);
        if (rs < 0) return 0;
        s = rs & 15;
        run = rs >> 4;
        if (s == 0) {
          if (run < 15) {
            *eob_run = (1 << run) - 1;
            if (run) *eob_run += reader_bits(r, run);
            run = 64; /* the rest of the block */
          }
          /* run 15, size 0: 16 zeros, written as 15 and a zero */
        } else {
          if (s != 1) return 0;
          s = reader_bit(r) ? bit : -bit;
        }
        while (k <= z->spec_end) {
          short* p = &data[stbi__jpeg_dezigzag[k++]];
          if (*p != 0) {
            if (reader_bit(r))
              if ((*p & bit) == 0) {
                if (*p > 0) *p += bit;
                else *p -= bit;
              }
          } else {
            if (run == 0) {
              *p = (short)s;
              break;
            }
            --run;
          }
        }
      } while (k <= z->spec_end);
    }
  }
  return 1;
}

#endif
