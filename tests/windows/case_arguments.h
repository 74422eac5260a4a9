// The arguments of a search or edges case, built from its line of the case list and the files it
// names, the same way on both sides. The images point into the files' bytes, which the caller
// keeps alive. Header-only: the client is built by another compiler for another system.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "answer_text.h"
#include "fixture_manifest.h"
#include "image_description.h"
#include "imgseek.h"
#include "option_description.h"

namespace imgseek::fixtures {

// The bytes of a named file, or null when there is none.
using FileLookup = std::function<const std::vector<unsigned char>*(const std::string&)>;

struct SearchArguments {
  imgseek_image source{}, templ{};
  bool sourceNull = false, templNull = false;
  imgseek_search_options options{};
  bool hasOptions = false;
  bool wantInfo = false;
  std::uint32_t infoSize = 0;

  const imgseek_image* SourcePointer() const { return sourceNull ? nullptr : &source; }
  const imgseek_image* TemplatePointer() const { return templNull ? nullptr : &templ; }
  const imgseek_search_options* OptionsPointer() const { return hasOptions ? &options : nullptr; }
};

struct EdgesArguments {
  imgseek_image image{};
  bool imageNull = false;
  imgseek_edge_options options{};
  bool hasOptions = false;

  const imgseek_image* ImagePointer() const { return imageNull ? nullptr : &image; }
  const imgseek_edge_options* OptionsPointer() const { return hasOptions ? &options : nullptr; }
};

inline bool BuildImage(const std::string& text, const FileLookup& files, imgseek_image& image,
                       bool& null) {
  ImageDescription d;
  if (!ParseImage(text, d)) return false;
  null = d.null;
  if (d.null) return true;
  static const std::vector<unsigned char> kNoFile;
  const std::vector<unsigned char>* bytes = d.file == "-" ? &kNoFile : files(d.file);
  return bytes != nullptr && ToImage(d, *bytes, image);
}

inline bool BuildSearchArguments(const FixtureCase& c, const FileLookup& files,
                                 SearchArguments& a) {
  a = SearchArguments{};
  if (c.kind != "search") return false;
  if (!BuildImage(c.input1, files, a.source, a.sourceNull) ||
      !BuildImage(c.input2, files, a.templ, a.templNull))
    return false;
  if (!ParseSearchOptions(c.options, a.hasOptions, a.options)) return false;
  a.wantInfo = c.info != "-";
  return !a.wantInfo ||
         ParseSize(c.info, sizeof(imgseek_search_info), kSearchInfoFields, a.infoSize);
}

inline bool BuildEdgesArguments(const FixtureCase& c, const FileLookup& files, EdgesArguments& a) {
  a = EdgesArguments{};
  if (c.kind != "edges") return false;
  return BuildImage(c.input1, files, a.image, a.imageNull) &&
         ParseEdgeOptions(c.options, a.hasOptions, a.options);
}

// The answers through the given function pointers (the library's own on Linux, GetProcAddress's
// on Windows).
template <typename SearchFn, typename FreeFn>
std::string RunSearch(SearchFn search, FreeFn release, const SearchArguments& a) {
  return SearchAnswer(search, release, a.SourcePointer(), a.TemplatePointer(), a.OptionsPointer(),
                      a.wantInfo, a.infoSize);
}

template <typename EdgesFn, typename FreeFn>
std::vector<unsigned char> RunEdges(EdgesFn edges, FreeFn release, const EdgesArguments& a) {
  return EdgesAnswer(edges, release, a.ImagePointer(), a.OptionsPointer());
}

}  // namespace imgseek::fixtures
