/* stb_image 2.27's JPEG decoder taken apart into the steps of its own decode loop, so that a
 * driver can run them in that order while choosing which blocks go through the IDCT and where
 * to. The markers, tables, IDCT, upsampling and colour conversion are stb_image's own code; the
 * block loops of its scans are written here in its order and with its steps, over a faster
 * reader of the same bits (jpeg_block_reader.h), so that the coefficients of the first
 * component can be kept and those of the others dropped, and restart intervals decoded apart.
 * Built in a unit of its own from the system's header, with the decoder's allocator. */
#ifndef IMGSEEK_DECODE_FORMATS_JPEG_STEPS_H
#define IMGSEEK_DECODE_FORMATS_JPEG_STEPS_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct imgseek_jpeg_steps imgseek_jpeg_steps;

typedef struct {
  int width, height;
  int components; /* 1, 3 or 4 */
  int progressive;
  /* The first component is sampled at the frame's largest factors: its plane, cropped, is
   * the image stb_image returns for one channel of a grey or YCbCr file. */
  int luma_full;
  int luma_blocks_wide, luma_blocks_high; /* its blocks that cover pixels of the image */
} imgseek_jpeg_frame;

typedef struct {
  int units; /* MCUs (interleaved) or blocks of the one component, in file order */
  int units_per_row;
  int luma_per_unit;  /* blocks of the first component in each unit, 0 when it is absent */
  int luma_h, luma_v; /* their layout inside an interleaved unit */
  int interleaved;
  int restart_interval; /* units, 0 without restart markers */
} imgseek_jpeg_scan;

/* Reads the markers up to and including the frame header, as stb_image's load does. Without
 * `planes` the component planes are released (the driver writes its own grey image); with
 * them every block goes through the IDCT into its plane, as in stb_image, for the colour rows.
 * Null when stb_image refuses the headers or memory ran out. */
imgseek_jpeg_steps* imgseek_jpeg_open(const unsigned char* data, int length, int planes);
void imgseek_jpeg_close(imgseek_jpeg_steps* j);
void imgseek_jpeg_frame_of(const imgseek_jpeg_steps* j, imgseek_jpeg_frame* frame);

/* The markers up to the next scan: 1 when a scan header was read, 0 at the end of the image,
 * -1 when stb_image fails. */
int imgseek_jpeg_next_scan(imgseek_jpeg_steps* j);
void imgseek_jpeg_scan_of(const imgseek_jpeg_steps* j, imgseek_jpeg_scan* scan);

/* A baseline scan's units [first, first + count), continuing from the previous call (first 0
 * starts the scan). The first component's dequantised coefficients go to `luma`, 64 shorts a
 * block, luma_per_unit blocks a unit (rows of luma_h), units one after the other; `luma`
 * aligned to 16 bytes. The count decoded, or -1 on corrupt data; `ended` says whether stb_image
 * ends the scan there, the rest of it undecoded (a restart interval not followed by its
 * marker). */
int imgseek_jpeg_decode_units(imgseek_jpeg_steps* j, int first, int count, short* luma, int* ended);

/* A baseline scan's restart intervals, found by their markers where the scan holds one after
 * each interval as an encoder writes them: the intervals' count (each restart_interval units,
 * the last one the rest), or 0 when the scan is not to be split (no restart intervals, one,
 * another layout of markers, no memory). The tables are set up as for the units. */
int imgseek_jpeg_split_intervals(imgseek_jpeg_steps* j);

/* Interval k of a split scan, decoded apart from the others (any thread, any order): its
 * luma blocks to `luma` as imgseek_jpeg_decode_units puts them, or to the planes. 0 when its
 * blocks do not end exactly at its marker or are corrupt: the split is then not the scan
 * stb_image reads, and stb_image must decide. */
int imgseek_jpeg_decode_interval(const imgseek_jpeg_steps* j, int k, short* luma);

/* After every interval of a split scan: stands past the marker after it, as stb_image does. */
void imgseek_jpeg_end_intervals(imgseek_jpeg_steps* j);

/* A progressive scan, whole, into the decoder's coefficients: 1, or 0 when stb_image must
 * decide (corrupt data, or a segment that does not end directly before its marker). */
int imgseek_jpeg_decode_progressive_scan(imgseek_jpeg_steps* j);

/* What stb_image does after a scan's data: looks for the next marker past trailing bytes. */
void imgseek_jpeg_end_scan(imgseek_jpeg_steps* j);

/* After the last scan: 1 when stb_image's one-channel image is the first component (a grey
 * file, or YCbCr rather than RGB by the component ids, APP14 and JFIF markers). */
int imgseek_jpeg_gray_is_luma(const imgseek_jpeg_steps* j);

/* The progressive coefficients of the first component's block (bx, by), not dequantised. */
const short* imgseek_jpeg_luma_coefficients(const imgseek_jpeg_steps* j, int bx, int by);
/* The first component's dequantisation table now, in natural order. */
const unsigned short* imgseek_jpeg_luma_dequant(const imgseek_jpeg_steps* j);

/* With planes: a progressive file's blocks into them (stbi__jpeg_finish), after the scans. */
void imgseek_jpeg_finish_planes(imgseek_jpeg_steps* j);

/* With planes, after the scans: 1 when the colour rows below can be made (one component, or
 * three, YCbCr or RGB); CMYK and YCCK are left to stb_image. */
int imgseek_jpeg_colour_rows_ready(const imgseek_jpeg_steps* j);

/* Row `row` of stb_image's four-channel image (RGB and 255), from the planes: its upsampling
 * and colour conversion kernels. `lines`: 3 x (width + 3) bytes of scratch. Rows are
 * independent of each other. */
void imgseek_jpeg_colour_row(const imgseek_jpeg_steps* j, int row, unsigned char* rgba,
                             unsigned char* lines);

/* stb_image's IDCT kernel of this build: 64 dequantised coefficients (16-byte aligned) to an
 * 8 x 8 block of pixels. */
void imgseek_jpeg_idct(const imgseek_jpeg_steps* j, unsigned char* out, int stride,
                       short* coefficients);

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
