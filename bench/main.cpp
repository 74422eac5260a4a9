// imgseek_bench [--quick] [--rounds N] [--only=TEXT] [--policy=both|passive|unset] [--busy]
// [--decode] [--pixels] [--files]
//
// --busy: the busy-machine rows alone (busy_rows.h), in this process, environment untouched.
// --files: the file rows alone (file_rows.h), in this process.
// --pixels: the pixel-format rows alone (pixel_rows.h), in this process; with --busy, beside a
// busy-looping process per processor.
// --decode: the decoding rows alone (decode_rows.h), in this process; --only=TEXT picks formats.
//
// Times our template search and edge map against the peer on the same generated inputs and
// prints one table row per task: medians of alternating rounds and the ratio ours / peer.
// OpenMP reads OMP_WAIT_POLICY once, when the runtime starts, so each policy runs in a fresh
// copy of this program started with the variable set (passive) or removed (unset).
#include <omp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_rows.h"
#include "busy_rows.h"
#include "contenders.h"
#include "decode_rows.h"
#include "file_rows.h"
#include "pixel_rows.h"
#include "source_rows.h"

namespace {

int RunChild(char** argv, const char* policy) {
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    if (std::strcmp(policy, "passive") == 0) setenv("OMP_WAIT_POLICY", "passive", 1);
    else unsetenv("OMP_WAIT_POLICY");
    std::vector<char*> args;
    for (char** a = argv; *a != nullptr; ++a)
      if (std::strncmp(*a, "--policy", 8) != 0) args.push_back(*a);
    std::string child = std::string("--child=") + policy;
    args.push_back(child.data());
    args.push_back(nullptr);
    execv("/proc/self/exe", args.data());
    std::perror("imgseek_bench: exec");
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Options options;
  std::string policy = "both", child;
  bool busy = false, decode = false, pixels = false, files = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--rounds" && i + 1 < argc) {
      options.rounds = std::atoi(argv[++i]);
    } else if (arg.rfind("--only=", 0) == 0) {
      options.only = arg.substr(7);
    } else if (arg.rfind("--policy=", 0) == 0) {
      policy = arg.substr(9);
    } else if (arg == "--busy") {
      busy = true;
    } else if (arg == "--decode") {
      decode = true;
    } else if (arg == "--pixels") {
      pixels = true;
    } else if (arg == "--files") {
      files = true;
    } else if (arg.rfind("--child=", 0) == 0) {
      child = arg.substr(8);
    } else {
      std::fprintf(stderr,
                   "usage: imgseek_bench [--quick] [--rounds N] [--only=TEXT] "
                   "[--policy=both|passive|unset] [--busy] [--decode] [--pixels] [--files]\n");
      return 2;
    }
  }
  if (busy && !pixels) {
    bench::RunBusyRows(options);
    return 0;
  }
  if (decode) {
    bench::RunDecodeRows(options);
    return 0;
  }
  if (pixels) {
    bench::RunPixelRows(options, busy);
    return 0;
  }
  if (files) {
    bench::RunFileRows(options);
    return 0;
  }
  if (!child.empty()) {
    // The one-thread rows do not depend on the wait policy: they run under passive only.
    bench::RunRows(options, child == "passive" ? "passive" : "unset", child != "passive");
    return 0;
  }

  const bench::Contender* peer = bench::Peer();
  std::printf("imgseek benchmark: %d processors, OpenMP default %d threads; peer: %s\n",
              omp_get_num_procs(), omp_get_max_threads(),
              peer ? peer->name : "none (built without OpenCV: our figures alone)");
  std::printf(
      "medians of %d alternating rounds, milliseconds; ratio = imgseek / peer; thr: threads\n\n",
      options.rounds > 0 ? options.rounds
      : options.quick    ? 3
                         : 7);
  bench::PrintHeader();
  int status = 0;
  if (policy == "both" || policy == "passive") status |= RunChild(argv, "passive");
  if (policy == "both" || policy == "unset") status |= RunChild(argv, "unset");
  bench::RunSourceRows(options);
  return status;
}
