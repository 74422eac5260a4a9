// Files of under 1 kB whose headers claim large pictures, one or more for each format: each
// decode (grey, colour, colour with alpha) and the edge map of the file (GetCannyBmp, which
// adds the map's own buffers) is answered within 64 MB of resident memory, and either refused
// with its reason or decoded to the size its bytes do hold. Each file runs in a child process
// whose peak resident set is reset first; its time is printed, never asserted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "decode/decode_colour.h"
#include "decode/decode_gray.h"
#include "imgseek.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IMGSEEK_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define IMGSEEK_TEST_ASAN 1
#endif

namespace imgseek::test {
namespace {

using Bytes = std::vector<unsigned char>;

struct Row {
  const char* file;
  int width, height;   // what it decodes to; 0 x 0 when refused
  const char* reason;  // part of the refusal's reason
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.file; }

// tests/decode/small-files/make_small_files.py writes them.
const Row kRows[] = {
    {"bmp_width_0.bmp", 0, 0, "no pixels"},
    {"bmp_width_0_tall.bmp", 0, 0, "no pixels"},
    {"bmp_large_header.bmp", 0, 0, "pixel data shorter"},
    {"gif_small_frame_on_canvas.gif", 0, 0, "more pixels than the file's bytes"},
    {"gif_full_frame_little_data.gif", 0, 0, "more pixels than the file's bytes"},
    {"gif_canvas_at_floor.gif", 2048, 2048, ""},
    {"hdr_large_header.hdr", 0, 0, "HDR data truncated"},
    {"hdr_flat_rows_at_floor.hdr", 2048, 2048, ""},
    {"hdr_flat_rows_past_floor.hdr", 0, 0, "HDR data truncated"},
    {"hdr_flat_rows_one_pixel.hdr", 0, 0, "HDR data truncated"},
    {"jpeg_baseline_no_data.jpg", 0, 0, "JPEG scan data shorter"},
    {"jpeg_progressive_eobrun.jpg", 0, 0, "JPEG scan data shorter"},
    {"jpeg_dc_scan_covering.jpg", 2048, 200, ""},
    {"pgm_width_0.pgm", 0, 0, "no pixels"},
    {"pgm_large_header.pgm", 0, 0, "pixel data shorter"},
    {"pic_long_runs.pic", 0, 0, "more pixels than the file's bytes"},
    {"pic_runs_at_floor.pic", 27962, 150, ""},
    {"png_large_header_little_data.png", 0, 0, "not enough pixels"},
    {"png_interlaced16_first_pass.png", 0, 0, "not enough pixels"},
    {"png_plain_deflate_bomb.png", 1000, 950, ""},
    {"png_bilevel_deflate_bomb.png", 8000, 950, ""},
    {"png_palette_bilevel_bomb.png", 8000, 930, ""},
    {"psd_large_header.psd", 0, 0, "pixel data shorter"},
    {"tga_rle_long_runs.tga", 0, 0, "pixel data shorter"},
};

Bytes ReadFile(const std::string& name) {
  std::ifstream file(std::filesystem::path(IMGSEEK_SMALL_FILES) / name, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// What a child reports back through its pipe.
struct Report {
  bool measured = false;  // the peak could be reset (Linux, not under an emulator that hides it)
  long peakKb = 0;        // the highest resident set over the decodes, above the one before
  double seconds = 0;
  bool verdictsAgree = true;  // the three decodes and the edge map agree with the row
  char detail[160] = {};
};

bool Agrees(const Row& row, const Image& image, DecodeFailure failure, const char* reason,
            Report& r) {
  const bool ok =
      row.width > 0
          ? image && image.width() == row.width && image.height() == row.height
          : !image && failure == DecodeFailure::Undecodable && std::strstr(reason, row.reason);
  if (!ok)
    std::snprintf(r.detail, sizeof r.detail, "%d x %d (%s), reason '%s'", image.width(),
                  image.height(), image ? "decoded" : "none", reason);
  return ok;
}

Report DecodeAndMeasure(const Row& row, const Bytes& file) {
  Report r;
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets the peak resident set to the current one
    r.measured = static_cast<bool>(clear.flush());
  }
  const long before = StatusKb("VmHWM:");
  r.measured = r.measured && before > 0 && before <= StatusKb("VmRSS:") + 64;
  const auto start = std::chrono::steady_clock::now();
  const auto length = static_cast<std::int32_t>(file.size());
  {
    const DecodeOutcome grey = DecodeGrayWithin(file.data(), length, 0);
    r.verdictsAgree = Agrees(row, grey.image, grey.failure, grey.reason, r);
  }
  for (const bool withAlpha : {false, true}) {
    const ColourDecodeOutcome colour = DecodeColourWithin(file.data(), length, 0, withAlpha);
    r.verdictsAgree =
        r.verdictsAgree && Agrees(row, colour.planes[0], colour.failure, colour.reason, r);
  }
  {
    // A header of no pixels has always had an empty map; every other refusal gives null.
    std::int32_t mapLength = 0;
    unsigned char* map = GetCannyBmp(file.data(), length, 50, 150, &mapLength);
    const std::int64_t stride = (row.width + 3) & ~3;
    const bool ok = row.width > 0 ? map != nullptr && mapLength == 1078 + stride * row.height
                                  : map == nullptr || std::strstr(row.reason, "no pixels");
    if (!ok) std::snprintf(r.detail, sizeof r.detail, "edge map of %d bytes", mapLength);
    r.verdictsAgree = r.verdictsAgree && ok;
    FreeMemory(map);
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.peakKb = StatusKb("VmHWM:") - before;
  return r;
}

class SmallFileCost : public testing::TestWithParam<Row> {};

TEST_P(SmallFileCost, StaysWithinTheMemoryBudget) {
  const Row& row = GetParam();
  const Bytes file = ReadFile(row.file);
  ASSERT_FALSE(file.empty());
  ASSERT_LT(file.size(), 1024u);
  int channel[2];
  ASSERT_EQ(0, pipe(channel));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    const Report report = DecodeAndMeasure(row, file);
    const bool sent =
        write(channel[1], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    _exit(sent ? 0 : 1);
  }
  close(channel[1]);
  Report report;
  const bool got = read(channel[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(got && WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the child died, status " << status;
  EXPECT_TRUE(report.verdictsAgree) << report.detail;
  std::printf("  %-34s %5zu bytes: %7.1f MB peak, %6.1f ms for three decodes and the edge map\n",
              row.file, file.size(), report.peakKb / 1024.0, report.seconds * 1e3);
#if defined(IMGSEEK_TEST_ASAN)
  GTEST_SKIP() << "AddressSanitizer's own allocations make resident memory no measure";
#else
  if (!report.measured) GTEST_SKIP() << "the peak resident set cannot be reset here";
  constexpr long kBudgetKb = 64 * 1024;
  EXPECT_LE(report.peakKb, kBudgetKb);
#endif
}

std::string TestName(const testing::TestParamInfo<Row>& info) {
  std::string name = info.param.file;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Files, SmallFileCost, testing::ValuesIn(kRows), TestName);

}  // namespace
}  // namespace imgseek::test
