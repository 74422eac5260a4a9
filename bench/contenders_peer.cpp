// The peer: OpenCV's grey decoders, matchTemplate (TM_CCOEFF_NORMED) with the same threshold,
// the same greedy suppression and the same text; GaussianBlur 5 x 5 + Canny (L2 gradient) and
// its BMP encoder.
#include "contenders.h"
#include "mode_rows.h"

#ifdef IMGSEEK_BENCH_OPENCV

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "match/output/format_match_list.h"
#include "match/suppress/suppress_overlaps.h"

namespace bench {
namespace {

// OpenCV takes 0 as "run without threading" and a negative number as "back to the default", so our
// 0 for all threads has to become -1.
void SetThreads(int threads) { cv::setNumThreads(threads > 0 ? threads : -1); }

// Wraps the pixels without copying them. The cast is there because cv::Mat takes a non-const
// pointer; the result must only be read and must not outlive the image.
cv::Mat View(const Gray& g) {
  return cv::Mat(g.height, g.width, CV_8UC1, const_cast<std::uint8_t*>(g.pixels.data()));
}

std::size_t Search(const cv::Mat& source, const cv::Mat& templ, double threshold) {
  cv::Mat scores;
  // Gives one float per placement: a 1920 x 1080 source and an 8 x 8 template make 1913 columns
  // and 1073 rows.
  cv::matchTemplate(source, templ, scores, cv::TM_CCOEFF_NORMED);
  std::vector<imgseek::MatchCandidate> candidates;
  for (int y = 0; y < scores.rows; ++y) {
    const float* row = scores.ptr<float>(y);
    // A score equal to the threshold is kept. The float is widened to double for the comparison,
    // so a score stored as 0.9f, about 0.89999998, does not reach a threshold of 0.9.
    for (int x = 0; x < scores.cols; ++x)
      if (row[x] >= threshold) candidates.push_back({x, y, row[x]});
  }
  const auto survivors = imgseek::SuppressOverlaps(candidates, templ.cols, templ.rows, 0.5);
  // The text is built so that its cost is timed as on our side; the figure returned is the number
  // of survivors.
  return imgseek::FormatMatchListText(survivors).empty() ? 0 : survivors.size();
}

std::size_t SearchPixels(const Gray& source, const Gray& templ, double threshold) {
  return Search(View(source), View(templ), threshold);
}

// The file's bytes are wrapped as a one-row matrix, again without a copy. imdecode returns an
// empty matrix when it cannot read them.
cv::Mat DecodeMat(const Bytes& bytes) {
  return cv::imdecode(
      cv::Mat(1, static_cast<int>(bytes.size()), CV_8UC1, const_cast<unsigned char*>(bytes.data())),
      cv::IMREAD_GRAYSCALE);
}

std::size_t SearchFiles(const Bytes& source, const Bytes& templ, double threshold) {
  return Search(DecodeMat(source), DecodeMat(templ), threshold);
}

std::size_t Edges(const cv::Mat& image, double low, double high) {
  cv::Mat smoothed, edges;
  // A sigma of 0 makes OpenCV derive it from the kernel size: 0.3 * ((5 - 1) * 0.5 - 1) + 0.8 =
  // 1.1.
  cv::GaussianBlur(image, smoothed, cv::Size(5, 5), 0);
  // The 3 is the Sobel aperture, and true selects the L2 gradient norm over the sum of absolute
  // values.
  cv::Canny(smoothed, edges, low, high, 3, true);
  std::vector<unsigned char> file;
  cv::imencode(".bmp", edges, file);
  return file.size();
}

std::size_t EdgesPixels(const Gray& image, double low, double high) {
  return Edges(View(image), low, high);
}

std::size_t EdgesFile(const Bytes& image, double low, double high) {
  return Edges(DecodeMat(image), low, high);
}

std::size_t Decode(const Bytes& image) { return DecodeMat(image).total(); }

// The colour and masked searches of the mode rows: 3-channel images, and for the mask the
// colour images with a one-channel mask (matchTemplate takes it for TM_CCOEFF_NORMED).
std::size_t SearchScores(const cv::Mat& scores, int w, int h, double threshold) {
  // The same threshold scan as in Search, but the survivors are counted directly and no match text
  // is built.
  std::vector<imgseek::MatchCandidate> candidates;
  for (int y = 0; y < scores.rows; ++y) {
    const float* row = scores.ptr<float>(y);
    for (int x = 0; x < scores.cols; ++x)
      if (row[x] >= threshold) candidates.push_back({x, y, row[x]});
  }
  return imgseek::SuppressOverlaps(candidates, w, h, 0.5).size();
}

// The channels stay in RGB order although OpenCV usually works in BGR. The score sums over the
// channels, so the order does not matter as long as source and template share it.
cv::Mat RgbView(const Rgb& p) {
  return cv::Mat(p.height, p.width, CV_8UC3, const_cast<std::uint8_t*>(p.rgb.data()));
}

}  // namespace

bool PeerHasModes() { return true; }

std::size_t PeerSearchColour(const Rgb& source, const Rgb& templ, double threshold) {
  cv::Mat scores;
  cv::matchTemplate(RgbView(source), RgbView(templ), scores, cv::TM_CCOEFF_NORMED);
  return SearchScores(scores, templ.width, templ.height, threshold);
}

std::size_t PeerSearchMasked(const Rgb& source, const Rgb& templ,
                             const std::vector<std::uint8_t>& mask, double threshold) {
  cv::Mat scores;
  // One byte per template pixel, so the mask must have exactly the template's width x height
  // elements. OpenCV treats an 8-bit mask as binary: any non-zero value counts the pixel in.
  const cv::Mat m(templ.height, templ.width, CV_8UC1, const_cast<std::uint8_t*>(mask.data()));
  cv::matchTemplate(RgbView(source), RgbView(templ), scores, cv::TM_CCOEFF_NORMED, m);
  return SearchScores(scores, templ.width, templ.height, threshold);
}

const Contender* Peer() {
  // The name carries the version of the OpenCV headers the benchmark was compiled with.
  static const Contender peer{"OpenCV " CV_VERSION, SetThreads, SearchPixels, SearchFiles,
                              EdgesPixels,          EdgesFile,  Decode};
  return &peer;
}

}  // namespace bench

#else

namespace bench {
// Built without OpenCV: the null pointer tells callers to leave the peer columns out.
const Contender* Peer() { return nullptr; }
// Callers need this answer before using the two searches below, since their 0 looks the same as a
// search that found nothing.
bool PeerHasModes() { return false; }
std::size_t PeerSearchColour(const Rgb&, const Rgb&, double) { return 0; }
std::size_t PeerSearchMasked(const Rgb&, const Rgb&, const std::vector<std::uint8_t>&, double) {
  return 0;
}
}  // namespace bench

#endif
