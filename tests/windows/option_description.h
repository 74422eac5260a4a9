// The 1.1 option structs as one token of the case list ("-" for a null pointer):
//   search: <size>,<threshold>,<max_results>,<max_overlap>,<region_x>,<region_y>,<region_width>,
//           <region_height>,<threads>,<max_pixels>
//   edges:  <size>,<low>,<high>,<border>,<threads>,<max_pixels>
// Doubles as the hex of their bits. <size> is "full" (the struct's own size), "0", or
// "upto-<field>", the offset of that field: an older caller's shorter struct, which each side's
// compiler lays out for itself. The same size tokens say how large a search info to pass.
// Header-only: the client is built by another compiler for another system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imgseek.h"
#include "manifest_values.h"

namespace imgseek::fixtures {

struct FieldOffset {
  const char* name;
  std::size_t offset;
};

#define IMGSEEK_FIXTURE_FIELD(type, field) \
  FieldOffset { #field, offsetof(type, field) }
inline const std::vector<FieldOffset> kSearchOptionFields = {
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, threshold),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, max_results),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, max_overlap),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, region_x),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, threads),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_options, max_pixels),
};
inline const std::vector<FieldOffset> kEdgeOptionFields = {
    IMGSEEK_FIXTURE_FIELD(imgseek_edge_options, low),
    IMGSEEK_FIXTURE_FIELD(imgseek_edge_options, high),
    IMGSEEK_FIXTURE_FIELD(imgseek_edge_options, border),
    IMGSEEK_FIXTURE_FIELD(imgseek_edge_options, threads),
    IMGSEEK_FIXTURE_FIELD(imgseek_edge_options, max_pixels),
};
inline const std::vector<FieldOffset> kSearchInfoFields = {
    IMGSEEK_FIXTURE_FIELD(imgseek_search_info, best_score),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_info, best_x),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_info, reason),
    IMGSEEK_FIXTURE_FIELD(imgseek_search_info, source_width),
};
#undef IMGSEEK_FIXTURE_FIELD

// "full", "0", "upto-<field>", or for any other size its number (which then means the same
// bytes on both sides only by chance: the cases avoid it).
inline std::string FormatSize(std::uint32_t size, std::size_t full,
                              const std::vector<FieldOffset>& fields) {
  if (size == full) return "full";
  if (size == 0) return "0";
  for (const FieldOffset& f : fields)
    if (size == f.offset) return std::string("upto-") + f.name;
  return std::to_string(size);
}

inline bool ParseSize(const std::string& text, std::size_t full,
                      const std::vector<FieldOffset>& fields, std::uint32_t& size) {
  if (text == "full") {
    size = static_cast<std::uint32_t>(full);
    return true;
  }
  for (const FieldOffset& f : fields)
    if (text == std::string("upto-") + f.name) {
      size = static_cast<std::uint32_t>(f.offset);
      return true;
    }
  std::int64_t number = 0;
  if (!ParseInt64(text, number) || number < 0 || number > UINT32_MAX) return false;
  size = static_cast<std::uint32_t>(number);
  return true;
}

inline std::string FormatSearchOptions(const imgseek_search_options* o) {
  if (o == nullptr) return "-";
  return FormatSize(o->size, sizeof *o, kSearchOptionFields) + "," + DoubleToHex(o->threshold) +
         "," + std::to_string(o->max_results) + "," + DoubleToHex(o->max_overlap) + "," +
         std::to_string(o->region_x) + "," + std::to_string(o->region_y) + "," +
         std::to_string(o->region_width) + "," + std::to_string(o->region_height) + "," +
         std::to_string(o->threads) + "," + std::to_string(o->max_pixels);
}

// `present` is false for "-".
inline bool ParseSearchOptions(const std::string& text, bool& present, imgseek_search_options& o) {
  o = imgseek_search_options{};
  present = text != "-";
  if (!present) return true;
  const std::vector<std::string> f = SplitFields(text, ',');
  return f.size() == 10 && ParseSize(f[0], sizeof o, kSearchOptionFields, o.size) &&
         HexToDouble(f[1], o.threshold) && ParseInt32(f[2], o.max_results) &&
         HexToDouble(f[3], o.max_overlap) && ParseInt32(f[4], o.region_x) &&
         ParseInt32(f[5], o.region_y) && ParseInt32(f[6], o.region_width) &&
         ParseInt32(f[7], o.region_height) && ParseInt32(f[8], o.threads) &&
         ParseInt64(f[9], o.max_pixels);
}

inline std::string FormatEdgeOptions(const imgseek_edge_options* o) {
  if (o == nullptr) return "-";
  return FormatSize(o->size, sizeof *o, kEdgeOptionFields) + "," + DoubleToHex(o->low) + "," +
         DoubleToHex(o->high) + "," + std::to_string(o->border) + "," + std::to_string(o->threads) +
         "," + std::to_string(o->max_pixels);
}

inline bool ParseEdgeOptions(const std::string& text, bool& present, imgseek_edge_options& o) {
  o = imgseek_edge_options{};
  present = text != "-";
  if (!present) return true;
  const std::vector<std::string> f = SplitFields(text, ',');
  return f.size() == 6 && ParseSize(f[0], sizeof o, kEdgeOptionFields, o.size) &&
         HexToDouble(f[1], o.low) && HexToDouble(f[2], o.high) && ParseInt32(f[3], o.border) &&
         ParseInt32(f[4], o.threads) && ParseInt64(f[5], o.max_pixels);
}

}  // namespace imgseek::fixtures
