// Many caller threads at once (more than the processors), each calling both exports with valid
// and hostile inputs over many rounds and with its own OpenMP thread count: every answer equals
// the same call made alone, and the results are given back on another thread. The first calls of
// the process are the racing ones, so they also race on the processor probe.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include "imgseek.h"
#include "support/image_files.h"
#include "support/other_formats.h"

namespace imgseek::test {
namespace {

// An answer: null, or the bytes of the result block.
using Answer = std::optional<Bytes>;

struct Job {
  bool canny = false;
  Bytes first, second;  // source and template, or the image
  double t1 = 0, t2 = 0;
};

// Result blocks travel to a thread of their own, which gives them back.
class Releaser {
 public:
  Releaser() : thread_([this] { Run(); }) {}
  ~Releaser() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  void Hand(void* block) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      blocks_.push_back(block);
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return done_ || !blocks_.empty(); });
      while (!blocks_.empty()) {
        void* block = blocks_.front();
        blocks_.pop_front();
        lock.unlock();
        FreeMemory(block);
        lock.lock();
      }
      if (done_) return;
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<void*> blocks_;
  bool done_ = false;
  std::thread thread_;
};

Answer RunJob(const Job& job, Releaser* releaser) {
  Answer answer;
  if (job.canny) {
    int32_t length = -1;
    unsigned char* file = GetCannyBmp(job.first.data(), static_cast<int32_t>(job.first.size()),
                                      job.t1, job.t2, &length);
    if (file == nullptr) return length == 0 ? answer : Answer(Bytes{0xEE});
    answer = Bytes(file, file + length);
    releaser != nullptr ? releaser->Hand(file) : FreeMemory(file);
  } else {
    char* text =
        MatchTemplateBytes(job.first.data(), static_cast<int32_t>(job.first.size()),
                           job.second.data(), static_cast<int32_t>(job.second.size()), job.t1);
    if (text == nullptr) return answer;
    answer = Bytes(text, text + std::char_traits<char>::length(text));
    releaser != nullptr ? releaser->Hand(text) : FreeMemory(text);
  }
  return answer;
}

std::vector<Job> Jobs() {
  constexpr int w = 64, h = 48;
  const auto gray = TexturedGray(w, h, 29);
  std::vector<std::uint8_t> rgb;
  for (std::uint8_t v : gray)
    rgb.insert(rgb.end(),
               {v, static_cast<std::uint8_t>(v ^ 0x55), static_cast<std::uint8_t>(255 - v)});
  const Bytes png = EncodePng(gray, w, h, 1), jpeg = EncodeJpeg(rgb, w, h, 3, 85);
  const Bytes gif = EncodeGifGray({gray}, w, h), psd = EncodePsd(rgb, w, h, 3, true);
  const Bytes templ = EncodePng(CropGray(gray, w, 20, 11, 12, 9), 12, 9, 1);
  // Sixty exponents: the callers race to learn the HDR decoder's values for each.
  std::vector<std::uint8_t> rgbe;
  for (std::size_t i = 0; i < gray.size(); ++i)
    rgbe.insert(rgbe.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2],
                             static_cast<std::uint8_t>(100 + gray[i] % 60)});
  const Bytes hdr = EncodeHdr(rgbe, w, h);
  std::vector<Job> jobs = {
      {false, hdr, templ, 0.3},  {true, hdr, {}, 20, 60},  {false, png, templ, 0.6},
      {false, jpeg, templ, 0.1}, {false, gif, templ, 0.9}, {false, psd, templ, -1.0},
      {true, png, {}, 20, 60},   {true, jpeg, {}, 80, 30}, {true, gif, {}, 10, 10},
      {true, psd, {}, 40, 100},
  };
  for (const auto& entry : std::filesystem::directory_iterator(IMGSEEK_HOSTILE_INPUTS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    jobs.push_back({false, file, templ, 0.5});
    jobs.push_back({false, png, file, 0.5});
    jobs.push_back({true, file, {}, 20, 60});
  }
  return jobs;
}

TEST(ConcurrentCalls, ManyCallersGetTheAnswersOfLoneCalls) {
  const std::vector<Job> jobs = Jobs();
  const int callers = static_cast<int>(std::max(4u, std::thread::hardware_concurrency())) + 8;
  constexpr int kRounds = 8;
  std::vector<std::vector<Answer>> answers(callers, std::vector<Answer>(kRounds * jobs.size()));
  {
    Releaser releaser;
    std::atomic<int> waiting{callers};
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t)
      threads.emplace_back([&, t] {
        omp_set_num_threads(1 + t % 3);  // each caller's own team size
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
          std::this_thread::yield();  // start together: the first calls race
        for (int r = 0; r < kRounds; ++r)
          for (std::size_t k = 0; k < jobs.size(); ++k) {
            const std::size_t j = (k + static_cast<std::size_t>(t) * 5 + r) % jobs.size();
            answers[t][r * jobs.size() + j] = RunJob(jobs[j], &releaser);
          }
      });
    for (auto& thread : threads) thread.join();
  }

  int nonNull = 0;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const Answer alone = RunJob(jobs[j], nullptr);
    nonNull += alone.has_value();
    for (int t = 0; t < callers; ++t)
      for (int r = 0; r < kRounds; ++r)
        ASSERT_EQ(alone, answers[t][r * jobs.size() + j])
            << "job " << j << ", caller " << t << ", round " << r;
  }
  EXPECT_GE(nonNull, 4) << "the valid searches and edge maps answer";
}

}  // namespace
}  // namespace imgseek::test
