// Linux side of the Windows DLL test: the fixture directory being written. Inputs go in as files;
// each case is computed by this build's exports from its own line of the case list (so Linux
// answers exactly what the line says), and its answer is written beside it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "fixture_manifest.h"
#include "image_description.h"
#include "imgseek.h"
#include "support/image_files.h"
#include "support/pixel_buffers.h"

namespace imgseek::test {

class FixtureWriter {
 public:
  explicit FixtureWriter(std::string directory) : dir_(std::move(directory)) {}

  void Input(const std::string& file, const Bytes& bytes);

  // Descriptions of inputs: a whole encoded file, or a pixel buffer stored as the file `file`.
  fixtures::ImageDescription Encoded(const std::string& file) const;
  fixtures::ImageDescription Pixels(const std::string& file, const PixelBuffer& buffer);

  void Match(const std::string& name, const std::string& source, const std::string& templ,
             double threshold);
  void Canny(const std::string& name, const std::string& image, double t1, double t2);
  // Null options for the defaults; `infoSize` nullopt for a null info pointer.
  void Search(const std::string& name, const fixtures::ImageDescription& source,
              const fixtures::ImageDescription& templ, const imgseek_search_options* options,
              std::optional<std::uint32_t> infoSize = sizeof(imgseek_search_info));
  void Edges(const std::string& name, const fixtures::ImageDescription& image,
             const imgseek_edge_options* options);
  // What the init functions fill in.
  void Defaults();

  // False when a file could not be written or an answer broke a rule checked here.
  bool Finish();

 private:
  const Bytes* Lookup(const std::string& file) const;
  void Write(const std::string& file, const Bytes& bytes);
  void Add(const fixtures::FixtureCase& c);
  // The case's line read back, as the client reads it.
  fixtures::FixtureCase Reread(const fixtures::FixtureCase& c);
  void Fail(const std::string& what);

  std::string dir_;
  std::map<std::string, Bytes> inputs_;
  std::set<std::string> written_;
  std::string manifest_;
  int cases_ = 0;
  bool ok_ = true;
};

}  // namespace imgseek::test
