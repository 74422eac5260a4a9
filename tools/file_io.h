// Whole-file input and output, "-" meaning standard input or output. Errors name the file
// and the system's reason.
#pragma once

#include <string>
#include <vector>

namespace imgseek::tool {

struct InputFile {
  std::string label;  // how messages name it: 'a.png', or standard input
  std::vector<unsigned char> bytes;
};

// How messages name a path: 'a.png' in quotes, or standard input for "-".
std::string Label(const std::string& path);

// Throws InputError: "cannot read 'a.png': No such file or directory".
InputFile ReadInput(const std::string& path);

// Writes the whole file beside `path` and renames it into place, so that a failed write leaves
// an existing file intact (and removes its own). Throws InputError: "cannot write 'out.png':
// Permission denied".
void WriteOutput(const std::string& path, const std::vector<unsigned char>& bytes);

}  // namespace imgseek::tool
