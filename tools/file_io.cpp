/*
 * Reads and writes whole files through C stdio, with one code path for named files and the
 * standard streams. In both functions `file` is the stream in use and `owned` holds it only if it
 * was opened here, so stdin and stdout are never closed. errno is cleared before the calls whose
 * failure is reported, so a stale value can't end up in a message.
 */
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tool_error.h"

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace imgseek::tool {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// stdio may fail without setting errno; 0 then gives a general phrase instead of strerror's text
// for "no error".
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "input/output error"; }

}  // namespace

std::string Label(const std::string& path) { return path == "-" ? "standard input" : "'" + path + "'"; }

InputFile ReadInput(const std::string& path) {
  InputFile input{Label(path), {}};
  FileHandle owned;
  std::FILE* file = stdin;
  if (path == "-") {
#if defined(_WIN32)
    // Text mode on Windows would translate line ends and stop at a Ctrl-Z byte, which damages
    // image data.
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else {
    errno = 0;
    owned.reset(std::fopen(path.c_str(), "rb"));
    if (!owned) throw InputError("cannot read " + input.label + ": " + Reason(errno));
    file = owned.get();
  }
  unsigned char chunk[65536];
  for (;;) {
    errno = 0;
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    input.bytes.insert(input.bytes.end(), chunk, chunk + got);
    // A short read means the end or an error, and ferror tells which. A file of exactly 65536
    // bytes fills the first chunk and ends on a second read of 0 bytes.
    if (got < sizeof chunk) {
      // A directory opens on Linux and fails here with EISDIR.
      if (std::ferror(file)) throw InputError("cannot read " + input.label + ": " + Reason(errno));
      break;
    }
  }
  return input;
}

void WriteOutput(const std::string& path, const std::vector<unsigned char>& bytes) {
  const std::string label = path == "-" ? "standard output" : "'" + path + "'";
  FileHandle owned;
  std::FILE* file = stdout;
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
  } else {
    errno = 0;
    owned.reset(std::fopen(path.c_str(), "wb"));
    if (!owned) throw InputError("cannot write " + label + ": " + Reason(errno));
    file = owned.get();
  }
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The flush pushes buffered bytes out now, so a full disk is reported here instead of being
  // missed.
  if (!written || std::fflush(file) != 0) throw InputError("cannot write " + label + ": " + Reason(errno));
  if (owned) {
    // Released first so that the handle can't close the file a second time, and closed by hand
    // because FileCloser drops fclose's result.
    std::FILE* closing = owned.release();
    if (std::fclose(closing) != 0) throw InputError("cannot write " + label + ": " + Reason(errno));
  }
}

}  // namespace imgseek::tool
