#include "more_image_files.h"

#include <stb/stb_image_write.h>


namespace imgseek::test {
namespace {

void PutLittleEndian16(Bytes& out, int v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}

void PutBigEndian(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// LSB-first bit packing of 9-bit LZW codes into 255-byte GIF sub-blocks.
class GifCodeWriter {
 public:
  explicit GifCodeWriter(Bytes& out) : out_(out) {}
  void Put(unsigned code) {
    bits_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += 9;
    while (count_ >= 8) {
      Byte(static_cast<unsigned char>(bits_ & 0xFF));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  void Finish() {
    if (count_ > 0) Byte(static_cast<unsigned char>(bits_ & 0xFF));
    Flush();
    out_.push_back(0);  // block terminator
  }

 private:
  void Byte(unsigned char b) {
    block_.push_back(b);
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    if (block_.empty()) return;
    out_.push_back(static_cast<unsigned char>(block_.size()));
    out_.insert(out_.end(), block_.begin(), block_.end());
    block_.clear();
  }
  Bytes& out_;
  Bytes block_;
  std::uint32_t bits_ = 0;
  int count_ = 0;
};

void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  auto* bytes = static_cast<unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

Bytes EncodeGifGray(const std::vector<std::vector<std::uint8_t>>& frames, int width, int height) {
  constexpr unsigned kClear = 256, kEnd = 257;
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  PutLittleEndian16(out, width);
  PutLittleEndian16(out, height);
  out.push_back(0xF7);  // global colour table of 2^(7+1) entries
  out.push_back(0);     // background colour
  out.push_back(0);     // no aspect ratio
  for (int i = 0; i < 256; ++i) out.insert(out.end(), 3, static_cast<unsigned char>(i));
  for (const std::vector<std::uint8_t>& frame : frames) {
    out.push_back(0x2C);  // image descriptor
    PutLittleEndian16(out, 0);
    PutLittleEndian16(out, 0);
    PutLittleEndian16(out, width);
    PutLittleEndian16(out, height);
    out.push_back(0);  // no local colour table, not interlaced
    out.push_back(8);  // LZW minimum code size
    GifCodeWriter codes(out);
    // Each literal after a clear adds one table entry; 100 of them keep the next free code
    // below 512, so the code width never grows past 9 bits.
    for (std::size_t i = 0; i < frame.size(); ++i) {
      if (i % 100 == 0) codes.Put(kClear);
      codes.Put(frame[i]);
    }
    codes.Put(kEnd);
    codes.Finish();
  }
  out.push_back(0x3B);  // trailer
  return out;
}

Bytes EncodePsdRgb(const std::vector<std::uint8_t>& rgb, int width, int height) {
  Bytes out = {'8', 'B', 'P', 'S'};
  PutBigEndian(out, 1, 2);  // version
  out.insert(out.end(), 6, 0);
  PutBigEndian(out, 3, 2);  // channels
  PutBigEndian(out, static_cast<std::uint32_t>(height), 4);
  PutBigEndian(out, static_cast<std::uint32_t>(width), 4);
  PutBigEndian(out, 8, 2);  // bits per channel
  PutBigEndian(out, 3, 2);  // RGB colour mode
  PutBigEndian(out, 0, 4);  // colour mode data
  PutBigEndian(out, 0, 4);  // image resources
  PutBigEndian(out, 0, 4);  // layers and masks
  PutBigEndian(out, 0, 2);  // raw planes
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  for (int channel = 0; channel < 3; ++channel)
    for (std::size_t i = 0; i < pixels; ++i) out.push_back(rgb[i * 3 + channel]);
  return out;
}

Bytes EncodePicRgb(const std::vector<std::uint8_t>& rgb, int width, int height) {
  Bytes out = {0x53, 0x80, 0xF6, 0x34};
  out.insert(out.end(), 84, 0);  // version, comment
  out.insert(out.end(), {'P', 'I', 'C', 'T'});
  PutBigEndian(out, static_cast<std::uint32_t>(width), 2);
  PutBigEndian(out, static_cast<std::uint32_t>(height), 2);
  out.insert(out.end(), {0x3F, 0x80, 0, 0});  // aspect ratio 1.0f
  PutBigEndian(out, 3, 2);                    // both fields
  PutBigEndian(out, 0, 2);                    // pad
  out.insert(out.end(), {0, 8, 0, 0xE0});     // last packet, 8 bits, uncompressed, R G B
  out.insert(out.end(), rgb.begin(), rgb.end());
  return out;
}

Bytes EncodeHdr(const std::vector<float>& rgb, int width, int height) {
  Bytes out;
  stbi_write_hdr_to_func(Append, &out, width, height, 3, rgb.data());
  return out;
}

}  // namespace imgseek::test
