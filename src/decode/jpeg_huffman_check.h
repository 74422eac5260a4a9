// stb_image 2.27 copies a JPEG Huffman table's code lengths and symbols into arrays of 257 and
// 256 entries without checking the file's counts, which may add up to 16 x 255 = 4,080.
#pragma once

#include <cstdint>

namespace imgseek {

// False when some Huffman table (DHT segment) that the decoder can reach declares more than 256
// codes. Walks the segments the way the decoder finds them: marker by marker, skipping
// segments by their length and entropy-coded data up to the next marker. Run before any call
// of the decoder, since even its size query reads the tables.
bool JpegHuffmanTablesFit(const unsigned char* data, std::int32_t length);

}  // namespace imgseek
