// Formats whose pixels are stored plainly, or run-length coded with a known best case, must be
// long enough to hold the pixels their header claims. stb_image 2.27 reads past the end as
// zeros and reports success, after allocating and filling whatever the header asked for; these
// checks refuse a file that provably cannot hold its pixels, and nothing else. Each takes the
// width and height that stb_image's size query reported for the file.
#pragma once

#include <cstdint>

namespace imgseek {

// Uncompressed and bit-field BMP: every row's pixel bytes (padding aside) must be present.
bool BmpCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height);

// Binary PGM and PPM: a header, then width x height x channels samples of 1 or 2 bytes.
bool PnmCanHoldPixels(std::int32_t length, std::int64_t width, std::int64_t height, int channels,
                      bool sixteenBit);

// PSD: the three skipped sections, then raw channels or PackBits runs (at best 2 bytes per 128
// samples, after the table of row lengths).
bool PsdCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height);

// PNG: no image data chunk claims more bytes than follow it in the file.
bool PngIdatChunksFit(const unsigned char* data, std::int32_t length);

// GIF: the canvas holds at most PixelsWithoutProportion pixels, or no more than the LZW codes
// in the file's bytes could paint (GifPixelsWithin(8 x length): a 1 kB file about 500,000).
// stb_image clears 9 bytes a canvas pixel before it reads a frame, however small the frames.
bool GifDataCanCoverCanvas(std::int32_t length, std::int64_t width, std::int64_t height);

// The most pixels that LZW codes of `bits` bits can name, for a decoder whose table holds
// 8,192 codes (a few hundred thousand for a kilobyte, then about 3,000 a byte).
std::int64_t GifPixelsWithin(std::int64_t bits);

// PIC: at most PixelsWithoutProportion pixels, or MostPixelsPerByte for each byte. stb_image
// fills 4 bytes a pixel before it reads a packet, and a run of 65,535 pixels takes 4 bytes, so
// the format alone lets 1 kB claim 16 million pixels (67 MB).
bool PicRunsInProportion(std::int32_t length, std::int64_t width, std::int64_t height);

// TGA: header, identification field and palette, then raw pixels or run-length packets (at best
// one header byte and one pixel per 128 pixels).
bool TgaCanHoldPixels(const unsigned char* data, std::int32_t length, std::int64_t width,
                      std::int64_t height);

}  // namespace imgseek
