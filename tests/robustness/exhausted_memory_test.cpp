// Memory runs out at every allocation a call makes, one at a time: the call answers null (0 at
// outLength) or, where it could do without the block, exactly its normal answer; it leaks
// nothing, no exception escapes an OpenMP region (that would end the process), and the next
// call works.
#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <string>
#include <vector>

#include "failing_allocations.h"
#include "imgseek.h"
#include "support/image_files.h"
#include "support/other_formats.h"

namespace imgseek::test {
namespace {

// One export call, optionally under the armed gate: its result as bytes (empty for null).
struct Answer {
  bool null = true;
  Bytes bytes;
  bool operator==(const Answer& o) const { return null == o.null && bytes == o.bytes; }
};

// What one gated call saw: the gate's counts, and C++ blocks still live after the call beyond
// the result block it returned.
struct Gated {
  AllocationCounts counts;
  std::int64_t leaked = 0;
};

// failAt -1: no gate; 0: count only; n: fail the n-th allocation; kFailOffThread: fail every one
// off the calling thread.
using Call = std::function<Answer(std::int64_t failAt, Gated& gated)>;

// Arms the gate around exactly the export call, so that the test's own copying is not gated.
template <typename Export>
auto GatedExport(std::int64_t failAt, Gated& gated, Export call) {
  const std::int64_t liveBefore = LiveCppAllocations();
  const bool gate = failAt >= 0 || failAt == kFailOffThread;
  if (gate) ArmAllocationGate(failAt);
  auto result = call();
  if (gate) gated.counts = DisarmAllocationGate();
  gated.leaked = LiveCppAllocations() - liveBefore - (result != nullptr ? 1 : 0);
  return result;
}

Call MatchCall(Bytes source, Bytes templ, double threshold) {
  return [=](std::int64_t failAt, Gated& gated) {
    Answer a;
    char* text = GatedExport(failAt, gated, [&] {
      return MatchTemplateBytes(source.data(), static_cast<int32_t>(source.size()), templ.data(),
                                static_cast<int32_t>(templ.size()), threshold);
    });
    if (text != nullptr) {
      a.null = false;
      a.bytes.assign(text, text + std::char_traits<char>::length(text));
      FreeMemory(text);
    }
    return a;
  };
}

Call CannyCall(Bytes image, double t1, double t2) {
  return [=](std::int64_t failAt, Gated& gated) {
    Answer a;
    int32_t length = -1;
    unsigned char* file = GatedExport(failAt, gated, [&] {
      return GetCannyBmp(image.data(), static_cast<int32_t>(image.size()), t1, t2, &length);
    });
    if (file != nullptr) {
      a.null = false;
      a.bytes.assign(file, file + length);
      FreeMemory(file);
    } else if (length != 0) {
      a.bytes = {0xEE};  // a null result must leave 0 at outLength: never equal to a real answer
    }
    return a;
  };
}

// imgseek_search with colour, an alpha mask and three scales: its status, then its matches.
Call ModesCall(Bytes source, Bytes templ) {
  return [=](std::int64_t failAt, Gated& gated) {
    Answer a;
    imgseek_image s{}, t{};
    s.data = source.data(), s.length = static_cast<std::int64_t>(source.size()),
    s.format = IMGSEEK_ENCODED;
    t.data = templ.data(), t.length = static_cast<std::int64_t>(templ.size()),
    t.format = IMGSEEK_ENCODED;
    static const double scales[] = {0.8, 1.0, 1.3};
    imgseek_search_options o;
    imgseek_search_options_init(&o);
    o.threshold = 0.3, o.mode = IMGSEEK_COLOR, o.mask_kind = IMGSEEK_MASK_ALPHA, o.scales = scales,
    o.scale_count = 3;
    imgseek_match* matches = nullptr;
    std::int32_t count = 0, status = -1;
    GatedExport(failAt, gated, [&] {
      status = imgseek_search(&s, &t, &o, &matches, &count, nullptr);
      return matches;
    });
    // Out of memory is the one status besides the normal answer; it reads as null.
    if (status != IMGSEEK_OUT_OF_MEMORY) {
      a.null = false;
      a.bytes.push_back(static_cast<unsigned char>(status));
      const auto* raw = reinterpret_cast<const unsigned char*>(matches);
      a.bytes.insert(a.bytes.end(), raw,
                     raw + static_cast<std::size_t>(count) * sizeof(imgseek_match));
    } else if (matches != nullptr || count != 0) {
      a.bytes = {0xEE};
    }
    FreeMemory(matches);
    return a;
  };
}

// A source opened, searched for several templates in one call (`mode` grey: two of one size
// share the direct scan's passes) and closed: the status, the counts, then the matches.
Call SourceManyCall(Bytes source, std::vector<Bytes> templates, std::int32_t mode) {
  return [=](std::int64_t failAt, Gated& gated) {
    Answer a;
    imgseek_image s{
        source.data(), static_cast<std::int64_t>(source.size()), IMGSEEK_ENCODED, 0, 0, 0};
    std::vector<imgseek_image> t;
    for (const Bytes& b : templates)
      t.push_back({b.data(), static_cast<std::int64_t>(b.size()), IMGSEEK_ENCODED, 0, 0, 0});
    imgseek_search_options o;
    imgseek_search_options_init(&o);
    o.threshold = 0.3, o.mode = mode;
    imgseek_match* matches = nullptr;
    std::vector<std::int32_t> counts(t.size(), 0);
    std::int32_t status = -1;
    GatedExport(failAt, gated, [&] {
      imgseek_source* opened = nullptr;
      status = imgseek_source_open(&s, nullptr, &opened);
      if (status == IMGSEEK_OK)
        status = imgseek_source_search_many(opened, t.data(), static_cast<std::int32_t>(t.size()),
                                            &o, &matches, counts.data());
      imgseek_source_close(opened);
      return matches;
    });
    std::size_t total = 0;
    for (std::int32_t c : counts) total += static_cast<std::size_t>(c);
    if (status != IMGSEEK_OUT_OF_MEMORY) {
      a.null = false;
      a.bytes.push_back(static_cast<unsigned char>(status));
      for (std::int32_t c : counts) a.bytes.push_back(static_cast<unsigned char>(c));
      const auto* raw = reinterpret_cast<const unsigned char*>(matches);
      a.bytes.insert(a.bytes.end(), raw, raw + total * sizeof(imgseek_match));
    } else if (matches != nullptr || total != 0) {
      a.bytes = {0xEE};
    }
    FreeMemory(matches);
    return a;
  };
}

struct Case {
  const char* what;
  Call call;
};

// The w-wide RGB picture's rectangle as RGBA, alpha falling from 255 to 0 along the rows.
std::vector<std::uint8_t> RgbaCrop(const std::vector<std::uint8_t>& rgb, int w, int x0, int y0,
                                   int cw, int ch) {
  std::vector<std::uint8_t> out;
  for (int y = y0; y < y0 + ch; ++y)
    for (int x = x0; x < x0 + cw; ++x) {
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      out.insert(out.end(), {p[0], p[1], p[2], static_cast<std::uint8_t>(255 - 25 * (x - x0))});
    }
  return out;
}

std::vector<Case> Cases() {
  constexpr int w = 48, h = 36;
  const auto gray = TexturedGray(w, h, 17);
  const Bytes source = EncodePng(gray, w, h, 1);
  const Bytes templ = EncodePng(CropGray(gray, w, 9, 7, 10, 8), 10, 8, 1);
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t v : gray)
    rgb.insert(rgb.end(),
               {v, static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(255 - v)});
  const Bytes jpeg = EncodeJpeg(rgb, w, h, 3, 80);
  const Bytes truncated(source.begin(),
                        source.begin() + static_cast<std::ptrdiff_t>(source.size() / 2));
  return {
      {"search that finds the template", MatchCall(source, templ, 0.5)},
      {"search of a JPEG source", MatchCall(jpeg, templ, -0.2)},
      {"search with a PIC template (native-channel decoding)",
       MatchCall(source,
                 EncodePic(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 8 * 6 * 3), 8, 6, 3,
                           true),
                 0.1)},
      {"search that finds nothing above its threshold", MatchCall(source, templ, 1.5)},
      {"search whose template does not decode", MatchCall(source, truncated, 0.5)},
      {"colour search with an alpha mask at three scales",
       ModesCall(source, EncodePng(RgbaCrop(rgb, w, 9, 7, 10, 8), 10, 8, 4))},
      {"a source searched for three templates in one call",
       SourceManyCall(
           source,
           {templ, EncodePng(CropGray(gray, w, 20, 11, 10, 8), 10, 8, 1), EncodePng(rgb, w, h, 3)},
           IMGSEEK_GRAY)},
      {"a source searched in colour for two templates in one call",
       SourceManyCall(EncodePng(rgb, w, h, 3),
                      {templ, EncodePng(CropGray(gray, w, 20, 11, 10, 8), 10, 8, 1)},
                      IMGSEEK_COLOR)},
      {"edge map of a PNG", CannyCall(source, 20, 60)},
      {"edge map of a JPEG", CannyCall(jpeg, 60, 20)},
      {"edge map of a 16-bit PPM",
       CannyCall(EncodePnm16(std::vector<std::uint16_t>(w * h * 3, 4660), w, h, 3), 20, 60)},
      {"edge map of a truncated file", CannyCall(truncated, 20, 60)},
  };
}

TEST(ExhaustedMemory, EveryAllocationOfEveryCallMayFail) {
  // Three threads a region keep the count small and still put allocations inside regions.
  omp_set_num_threads(3);
  std::int64_t injected = 0, injectedInParallel = 0;
  {  // one pass over the cases (which thread takes which item varies; see the next test)
    for (const Case& c : Cases()) {
      SCOPED_TRACE(c.what);
      Gated gated;
      const Answer normal = c.call(-1, gated);
      EXPECT_EQ(normal, c.call(0, gated)) << "counting run";
      EXPECT_EQ(0, gated.leaked);
      // Threads allocate at once, so a run may make a few more or fewer than the counted one; go
      // past the count to be sure of the last ones.
      const std::int64_t allocations = gated.counts.allocations;
      RecordProperty(std::string("allocations: ") + c.what, std::to_string(allocations));
      for (std::int64_t n = 1; n <= allocations + 8; ++n) {
        const Answer answer = c.call(n, gated);
        EXPECT_EQ(0, gated.leaked) << "allocation " << n << ": C++ blocks leaked";
        if (gated.counts.failed != 0) {
          EXPECT_TRUE(answer.null || answer == normal) << "allocation " << n << " failed";
          EXPECT_TRUE(answer.bytes.empty() || !answer.null)
              << "allocation " << n << ": outLength not 0";
        } else {
          EXPECT_EQ(normal, answer) << "allocation " << n << " never came";
        }
        injected += gated.counts.failed;
        injectedInParallel += gated.counts.failedInParallel;
        ASSERT_EQ(normal, c.call(-1, gated)) << "the call after allocation " << n << " failed";
      }
    }
  }
  omp_set_num_threads(omp_get_num_procs());
  EXPECT_GT(injected, 100);
  RecordProperty("failures injected on other threads", std::to_string(injectedInParallel));
}

}  // namespace
TEST(ExhaustedMemory, AllocationsFailingOnTheTeamsThreadsGiveNull) {
  // Every allocation off the calling thread fails: a worker that takes any item of the call
  // cannot get its storage. Which items the workers take varies, so the call is repeated until
  // some worker's allocation did fail; each answer must be null or the normal one, with nothing
  // leaked.
  omp_set_num_threads(4);
  const int w = 640, h = 480;
  const auto pixels = TexturedGray(w, h, 31);
  const Bytes source = EncodePng(pixels, w, h, 1);
  const Bytes templ = EncodePng(CropGray(pixels, w, 300, 200, 24, 24), 24, 24, 1);
  const Case cases[] = {{"search", MatchCall(source, templ, 0.5)},
                        {"edge map", CannyCall(source, 20, 60)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gated gated;
    const Answer normal = c.call(-1, gated);
    std::int64_t offThread = 0;
    for (int attempt = 0; attempt < 200 && offThread == 0; ++attempt) {
      const Answer answer = c.call(kFailOffThread, gated);
      EXPECT_EQ(0, gated.leaked) << "attempt " << attempt;
      EXPECT_TRUE(answer.null || answer == normal) << "attempt " << attempt;
      offThread += gated.counts.failedInParallel;
    }
    EXPECT_GT(offThread, 0) << "no worker ever took an item";
    EXPECT_EQ(normal, c.call(-1, gated)) << "the call after";
  }
  omp_set_num_threads(omp_get_num_procs());
}

}  // namespace imgseek::test
