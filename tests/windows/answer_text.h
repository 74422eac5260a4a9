// The answers of imgseek_search and imgseek_edges as bytes that both sides of the Windows test
// write alike from the out-parameters of one call, doubles as the hex of their bits:
//   search:  status <s> count <n> matches <null|block|untouched>
//            match <x> <y> <width> <height> <score> <scale>     one line per entry
//            info none                                          or, when an info was passed:
//            info <size token>
//            best-score <score>  /  best-at <x> <y>  /  reason "<text>"  /  sizes <sw> <sh> <tw>
//            <th>
//                                                               each when the info's size holds it
//            past-size untouched|written
//   edges:   status <s> width <w> height <h> pixels <null|block|untouched>
//            then width x height raw bytes when a block came back
// The out-parameters start as sentinels (a block pointer that is not null, counts and sizes of
// -7, an info of 0xCC bytes), so that whatever the call leaves unset shows. Header-only: the
// client is built by another compiler for another system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "imgseek.h"
#include "manifest_values.h"
#include "option_description.h"

namespace imgseek::fixtures {

inline std::string EscapeText(const char* text, std::size_t capacity) {
  std::string out = "\"";
  std::size_t i = 0;
  for (; i < capacity && text[i] != '\0'; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
      out += escaped;
    }
  }
  return out + (i == capacity ? "\" unterminated" : "\"");
}

// The out-parameters of one imgseek_search call and their text afterwards.
class SearchCall {
 public:
  // wantInfo false: a null info pointer; else an info of `infoSize` bytes.
  SearchCall(bool wantInfo, std::uint32_t infoSize) : wantInfo_(wantInfo), infoSize_(infoSize) {
    std::memset(&info_, 0xCC, sizeof info_);
    info_.info.size = infoSize;
  }
  SearchCall(const SearchCall&) = delete;
  SearchCall& operator=(const SearchCall&) = delete;

  imgseek_match** matches() { return &matches_; }
  std::int32_t* count() { return &count_; }
  imgseek_search_info* info() { return wantInfo_ ? &info_.info : nullptr; }

  // The text of the answer; gives the block back through `release`.
  template <typename FreeFn>
  std::string Finish(std::int32_t status, FreeFn release) {
    std::string out = "status " + std::to_string(status) + " count " + std::to_string(count_) +
                      " matches " +
                      (matches_ == nullptr      ? "null"
                       : matches_ == Sentinel() ? "untouched"
                                                : "block") +
                      "\n";
    if (matches_ != nullptr && matches_ != Sentinel()) {
      for (std::int32_t i = 0; i < count_; ++i) {
        const imgseek_match& m = matches_[i];
        out += "match " + std::to_string(m.x) + " " + std::to_string(m.y) + " " +
               std::to_string(m.width) + " " + std::to_string(m.height) + " " +
               DoubleToHex(m.score) + " " + DoubleToHex(m.scale) + "\n";
      }
      release(matches_);
    }
    matches_ = nullptr;
    if (!wantInfo_) return out + "info none\n";
    const imgseek_search_info& info = info_.info;
    out += "info " + FormatSize(info.size, sizeof info, kSearchInfoFields) + "\n";
    if (Holds(offsetof(imgseek_search_info, best_score) + sizeof info.best_score))
      out += "best-score " + DoubleToHex(info.best_score) + "\n";
    if (Holds(offsetof(imgseek_search_info, best_y) + sizeof info.best_y))
      out += "best-at " + std::to_string(info.best_x) + " " + std::to_string(info.best_y) + "\n";
    if (Holds(offsetof(imgseek_search_info, reason) + sizeof info.reason))
      out += "reason " + EscapeText(info.reason, sizeof info.reason) + "\n";
    if (Holds(sizeof info))
      out += "sizes " + std::to_string(info.source_width) + " " +
             std::to_string(info.source_height) + " " + std::to_string(info.template_width) + " " +
             std::to_string(info.template_height) + "\n";
    bool untouched = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&info_);
    for (std::size_t i = infoSize_; i < sizeof info_; ++i)
      untouched = untouched && bytes[i] == 0xCC;
    return out + "past-size " + (untouched ? "untouched" : "written") + "\n";
  }

 private:
  static imgseek_match* Sentinel() {
    return reinterpret_cast<imgseek_match*>(alignof(imgseek_match));
  }
  bool Holds(std::size_t end) const { return infoSize_ >= end; }

  struct GuardedInfo {
    imgseek_search_info info;
    unsigned char after[16];
  };
  bool wantInfo_;
  std::uint32_t infoSize_;  // as passed, whatever the call leaves in the size field
  GuardedInfo info_;
  imgseek_match* matches_ = Sentinel();
  std::int32_t count_ = -7;
};

// The out-parameters of one imgseek_edges call and their bytes afterwards.
class EdgesCall {
 public:
  EdgesCall() = default;
  EdgesCall(const EdgesCall&) = delete;
  EdgesCall& operator=(const EdgesCall&) = delete;

  std::uint8_t** pixels() { return &pixels_; }
  std::int32_t* width() { return &width_; }
  std::int32_t* height() { return &height_; }

  template <typename FreeFn>
  std::vector<unsigned char> Finish(std::int32_t status, FreeFn release) {
    const bool block = pixels_ != nullptr && pixels_ != Sentinel();
    const std::string head = "status " + std::to_string(status) + " width " +
                             std::to_string(width_) + " height " + std::to_string(height_) +
                             " pixels " +
                             (pixels_ == nullptr ? "null"
                              : block            ? "block"
                                                 : "untouched") +
                             "\n";
    std::vector<unsigned char> out(head.begin(), head.end());
    if (block) {
      if (width_ > 0 && height_ > 0)
        out.insert(out.end(), pixels_,
                   pixels_ + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
      release(pixels_);
    }
    pixels_ = nullptr;
    return out;
  }

 private:
  static std::uint8_t* Sentinel() { return reinterpret_cast<std::uint8_t*>(1); }
  std::uint8_t* pixels_ = Sentinel();
  std::int32_t width_ = -7, height_ = -7;
};

// One call each, through the given function pointers (the library's own on Linux, GetProcAddress's
// on Windows).
template <typename SearchFn, typename FreeFn>
std::string SearchAnswer(SearchFn search, FreeFn release, const imgseek_image* source,
                         const imgseek_image* templ, const imgseek_search_options* options,
                         bool wantInfo, std::uint32_t infoSize) {
  SearchCall call(wantInfo, infoSize);
  const std::int32_t status =
      search(source, templ, options, call.matches(), call.count(), call.info());
  return call.Finish(status, release);
}

template <typename EdgesFn, typename FreeFn>
std::vector<unsigned char> EdgesAnswer(EdgesFn edges, FreeFn release, const imgseek_image* image,
                                       const imgseek_edge_options* options) {
  EdgesCall call;
  const std::int32_t status = edges(image, options, call.pixels(), call.width(), call.height());
  return call.Finish(status, release);
}

}  // namespace imgseek::fixtures
