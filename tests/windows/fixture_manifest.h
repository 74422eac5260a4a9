// The list of fixture cases that the Linux build writes and the Windows client replays, one
// case a line:
//   match <name> <source file> <template file> <threshold> <expected file or ->
//   canny <name> <image file> <threshold1> <threshold2> <expected file or ->
//   search <name> <source image> <template image> <options> <info> <expected file>
//   edges <name> <image> <options> <expected file>
//   search-defaults <name> <options>     what imgseek_search_options_init fills in
//   edge-defaults <name> <options>       what imgseek_edge_options_init fills in
// Thresholds travel as the 16 hex digits of the double's bits, so both sides call with the very
// same value; "-" stands for a null result. Images and options are written as
// image_description.h and option_description.h describe; <info> is "-" for a null info pointer,
// else the size of the info passed, as a size token. The expected files of search and edges hold
// the answer_text.h text. Header-only: the client is built by another compiler for another
// system.
#pragma once

#include <sstream>
#include <string>

#include "manifest_values.h"

namespace imgseek::fixtures {

struct FixtureCase {
  std::string kind;  // "match", "canny", "search", "edges", "search-defaults" or "edge-defaults"
  std::string name;
  std::string input1, input2;  // canny: image, unused; search: image descriptions; edges: one
  double threshold1 = 0, threshold2 = 0;  // match: threshold, unused
  std::string expected;  // file holding the expected result, or "-" for null (and the defaults)
  std::string options = "-", info = "-";  // search, edges and the defaults
};

inline std::string FormatCase(const FixtureCase& c) {
  const std::string head = c.kind + " " + c.name + " ";
  if (c.kind == "match")
    return head + c.input1 + " " + c.input2 + " " + DoubleToHex(c.threshold1) + " " + c.expected;
  if (c.kind == "canny")
    return head + c.input1 + " " + DoubleToHex(c.threshold1) + " " + DoubleToHex(c.threshold2) +
           " " + c.expected;
  if (c.kind == "search")
    return head + c.input1 + " " + c.input2 + " " + c.options + " " + c.info + " " + c.expected;
  if (c.kind == "edges") return head + c.input1 + " " + c.options + " " + c.expected;
  return head + c.options;
}

inline bool ParseCase(const std::string& line, FixtureCase& c) {
  c = FixtureCase{};
  std::istringstream in(line);
  std::string t1, t2, rest;
  if (!(in >> c.kind >> c.name)) return false;
  bool ok = false;
  if (c.kind == "match") {
    ok = in >> c.input1 >> c.input2 >> t1 >> c.expected && HexToDouble(t1, c.threshold1);
  } else if (c.kind == "canny") {
    ok = in >> c.input1 >> t1 >> t2 >> c.expected && HexToDouble(t1, c.threshold1) &&
         HexToDouble(t2, c.threshold2);
  } else if (c.kind == "search") {
    ok = static_cast<bool>(in >> c.input1 >> c.input2 >> c.options >> c.info >> c.expected);
  } else if (c.kind == "edges") {
    ok = static_cast<bool>(in >> c.input1 >> c.options >> c.expected);
  } else if (c.kind == "search-defaults" || c.kind == "edge-defaults") {
    ok = static_cast<bool>(in >> c.options);
    c.expected = "-";
  }
  return ok && !(in >> rest);
}

}  // namespace imgseek::fixtures
