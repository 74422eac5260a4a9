#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "tool_error.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <fcntl.h>
#if defined(_WIN32)
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <unistd.h>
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

std::string Label(const std::string& path) {
  return path == "-" ? "standard input" : "'" + path + "'";
}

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

namespace {

// A new file beside `path`, opened for writing only if no file of that name exists: the name is
// the output's own with ".imgseek-N.tmp" after it, N counting up from the process id.
struct TemporaryFile {
  std::string path;
  FileHandle file;
};

TemporaryFile CreateBeside(const std::string& path, const std::string& label) {
#if defined(_WIN32)
  const unsigned long base = static_cast<unsigned long>(_getpid());
#else
  const unsigned long base = static_cast<unsigned long>(getpid());
#endif
  for (unsigned long n = 0;; ++n) {
    TemporaryFile temporary{path + ".imgseek-" + std::to_string(base + n) + ".tmp", nullptr};
    errno = 0;
#if defined(_WIN32)
    const int fd = _open(temporary.path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                         _S_IREAD | _S_IWRITE);
#else
    const int fd = open(temporary.path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
#endif
    if (fd < 0 && errno == EEXIST && n < 100) continue;
    if (fd < 0) throw InputError("cannot write " + label + ": " + Reason(errno));
#if defined(_WIN32)
    temporary.file.reset(_fdopen(fd, "wb"));
#else
    temporary.file.reset(fdopen(fd, "wb"));
#endif
    if (!temporary.file) {
      const int error = errno;
      std::remove(temporary.path.c_str());
      throw InputError("cannot write " + label + ": " + Reason(error));
    }
    return temporary;
  }
}

void WriteAll(std::FILE* file, const std::vector<unsigned char>& bytes, const std::string& label) {
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!written || std::fflush(file) != 0)
    throw InputError("cannot write " + label + ": " + Reason(errno));
}

}  // namespace

void WriteOutput(const std::string& path, const std::vector<unsigned char>& bytes) {
  if (path == "-") {
#if defined(_WIN32)
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    WriteAll(stdout, bytes, "standard output");
    return;
  }
  // Written whole beside the output, then renamed over it: a write that fails (a full disk, a
  // file size limit) leaves the old file as it was, and no half-written picture under its name.
  const std::string label = "'" + path + "'";
  TemporaryFile temporary = CreateBeside(path, label);
  try {
    WriteAll(temporary.file.get(), bytes, label);
    errno = 0;
    if (std::fclose(temporary.file.release()) != 0)
      throw InputError("cannot write " + label + ": " + Reason(errno));
    std::error_code error;
    std::filesystem::rename(temporary.path, path, error);
    if (error) throw InputError("cannot write " + label + ": " + error.message());
  } catch (...) {
    temporary.file.reset();
    std::remove(temporary.path.c_str());
    throw;
  }
}

}  // namespace imgseek::tool
