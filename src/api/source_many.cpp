#include "api/source_many.h"

#include <algorithm>
#include <new>
#include <vector>

#include "api/hand_over_matches.h"
#include "api/source_search.h"
#include "base/parallel_for.h"
#include "base/result_block.h"
#include "base/thread_team.h"

namespace imgseek {
namespace {

// A source of at most 256 x 256 pixels: its searches are searched side by side.
constexpr std::int64_t kSideBySidePixels = 256 * 256;

struct OneAnswer {
  std::int32_t status = IMGSEEK_OK;
  imgseek_match* matches = nullptr;
  std::int32_t count = 0;
};

// Every template's block is released on every path, an exception's too.
struct Answers {
  explicit Answers(std::size_t n) : each(n) {}
  ~Answers() {
    for (OneAnswer& a : each) ReleaseResultBlock(a.matches);
  }
  std::vector<OneAnswer> each;
};

void SearchOne(PreparedSource& source, const imgseek_image& templ, const imgseek_search_options& o,
               OneAnswer& a) {
  try {
    a.status = SearchPrepared(source, templ, o, &a.matches, &a.count, nullptr);
  } catch (...) {
    a.status = IMGSEEK_OUT_OF_MEMORY;
  }
}

}  // namespace

std::int32_t SearchManyPrepared(PreparedSource& source, const imgseek_image* templates,
                                std::int32_t templateCount, const imgseek_search_options& o,
                                imgseek_match** matches, std::int32_t* counts) {
  Answers kept(static_cast<std::size_t>(templateCount));
  std::vector<OneAnswer>& answers = kept.each;
  // The colour planes are read before the team starts, once, with the opening's threads.
  if (o.mode == IMGSEEK_COLOR) {
    const SourcePlanes planes = source.Planes(true);
    if (planes.status != IMGSEEK_OK) return planes.status;
  }
  // Templates run side by side, each on one thread, only on a small source: there one search
  // takes about as long as starting and joining the team. On a large one each search has the
  // whole team, one after another: a 24 x 24 template's search of a 1080p source shares out
  // evenly over 15 threads (0.7 ms), while 20 one-thread searches over 15 threads take two
  // rounds of 11 ms each.
  const std::int32_t team = TeamSize(o.threads);
  const ImageView& gray = source.Gray();
  const bool sideBySide = static_cast<std::int64_t>(gray.width) * gray.height <= kSideBySidePixels;
  if (team > 1 && templateCount >= 2 && sideBySide) {
    imgseek_search_options one = o;
    one.threads = 1;
    auto body = [&](std::int32_t item, std::int32_t) {
      SearchOne(source, templates[item], one, answers[item]);
    };
    ParallelFor(templateCount, team, body);
  } else {
    for (std::int32_t i = 0; i < templateCount; ++i) SearchOne(source, templates[i], o, answers[i]);
  }

  std::size_t total = 0;
  for (const OneAnswer& a : answers) {
    if (a.status != IMGSEEK_OK && a.status != IMGSEEK_NOT_FOUND) {
      // The first template that could not be searched decides the status.
      return a.status;
    }
    total += static_cast<std::size_t>(a.count);
  }
  if (total == 0) {
    return IMGSEEK_NOT_FOUND;
  }
  imgseek_match* block = AllocateMatches(total);
  if (block == nullptr) {
    return IMGSEEK_OUT_OF_MEMORY;
  }
  std::size_t at = 0;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    std::copy(answers[i].matches, answers[i].matches + answers[i].count, block + at);
    at += static_cast<std::size_t>(answers[i].count);
    counts[i] = answers[i].count;
  }
  *matches = block;
  return IMGSEEK_OK;
}

}  // namespace imgseek
