// Writes what the 1.1 examples search: screen.bgra (width and height as little-endian int32,
// then BGRA rows) decoded from a PNG, and expected.txt, the lines the examples must print:
// the status line and MatchTemplateBytes' match list for the same two files.
//   make_screen_grab <screen.png> <icon.png> <work dir>
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imgseek.h"

namespace {

std::vector<unsigned char> Read(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  const auto screen = Read(argv[1]), icon = Read(argv[2]);
  int width = 0, height = 0, channels = 0;
  unsigned char* rgba = stbi_load_from_memory(screen.data(), static_cast<int>(screen.size()),
                                              &width, &height, &channels, 4);
  if (rgba == nullptr) return 1;
  std::vector<unsigned char> grab(8 + static_cast<std::size_t>(width) * height * 4);
  const std::int32_t size[2] = {width, height};
  std::memcpy(grab.data(), size, 8);  // x86 and ARM are little-endian
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
    unsigned char* p = &grab[8 + 4 * i];
    p[0] = rgba[4 * i + 2], p[1] = rgba[4 * i + 1], p[2] = rgba[4 * i], p[3] = rgba[4 * i + 3];
  }
  stbi_image_free(rgba);
  const std::string dir = argv[3];
  std::ofstream(dir + "/screen.bgra", std::ios::binary)
      .write(reinterpret_cast<const char*>(grab.data()), static_cast<std::streamsize>(grab.size()));
  char* list = MatchTemplateBytes(screen.data(), static_cast<std::int32_t>(screen.size()),
                                  icon.data(), static_cast<std::int32_t>(icon.size()), 0.9);
  std::ofstream expected(dir + "/expected.txt", std::ios::binary);
  expected << "status 0: " << imgseek_status_text(0) << "\n" << (list ? list : "") << "\n";
  FreeMemory(list);
  return list ? 0 : 1;
}
