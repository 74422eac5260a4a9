// A host that loads the shared library, calls it and unloads it, as Mono does at shutdown.
// OpenMP's workers outlive each call, so the library (and libgomp with it) must stay mapped
// after the last dlclose. This program links neither the library nor OpenMP, so that nothing
// but the library's own flag keeps them.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using MatchFn = char* (*)(const unsigned char*, std::int32_t, const unsigned char*, std::int32_t,
                          double);
using CannyFn = unsigned char* (*)(const unsigned char*, std::int32_t, double, double,
                                   std::int32_t*);
using FreeFn = void (*)(void*);

// A binary PGM of the w x h block at (left, top) of a hashed picture (no block repeats).
std::vector<unsigned char> Pgm(int left, int top, int w, int h) {
  const std::string header = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
  std::vector<unsigned char> file(header.begin(), header.end());
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x) {
      std::uint32_t v =
          static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
      v = (v ^ (v >> 13)) * 0x5bd1e995u;
      file.push_back(static_cast<unsigned char>(v >> 24));
    }
  return file;
}

// Load, search, edge map, unload, `cycles` times on the calling thread.
void LoadCallUnload(int cycles) {
  // Large enough that both calls spread their work over the OpenMP team.
  const std::vector<unsigned char> source = Pgm(0, 0, 640, 480), crop = Pgm(300, 200, 48, 40);
  for (int cycle = 0; cycle < cycles; ++cycle) {
    void* lib = dlopen(IMGSEEK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto match = reinterpret_cast<MatchFn>(dlsym(lib, "MatchTemplateBytes"));
    auto canny = reinterpret_cast<CannyFn>(dlsym(lib, "GetCannyBmp"));
    auto release = reinterpret_cast<FreeFn>(dlsym(lib, "FreeMemory"));
    ASSERT_TRUE(match && canny && release);

    char* list = match(source.data(), static_cast<std::int32_t>(source.size()), crop.data(),
                       static_cast<std::int32_t>(crop.size()), 0.99);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::string(list).substr(0, 14), "300,200,1.0000") << "cycle " << cycle;
    release(list);
    std::int32_t length = 0;
    unsigned char* bmp =
        canny(source.data(), static_cast<std::int32_t>(source.size()), 50, 150, &length);
    EXPECT_NE(bmp, nullptr);
    EXPECT_EQ(length, 1078 + 640 * 480);
    release(bmp);

    ASSERT_EQ(dlclose(lib), 0) << dlerror();
  }
}

void ExpectStillMapped() {
  void* lib = dlopen(IMGSEEK_LIBRARY_PATH, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(lib, nullptr) << "the library was unmapped by its last dlclose";
  if (lib != nullptr) dlclose(lib);
}

TEST(Unload, LibraryStaysMappedAfterCyclesOnTheMainThread) {
  LoadCallUnload(100);
  ExpectStillMapped();
}

TEST(Unload, LibraryStaysMappedAfterCyclesOnOtherThreads) {
  // Four hosts' threads at once, each loading and unloading on its own: 100 cycles in all.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(LoadCallUnload, 25);
  for (auto& thread : threads) thread.join();
  ExpectStillMapped();
}

}  // namespace
