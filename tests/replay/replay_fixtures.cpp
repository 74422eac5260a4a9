// Replays the fixture cases that another build wrote with its answers (the x86-64 build's
// imgseek_write_windows_fixtures; the case list is fixture_manifest.h's) through this build's
// shared library, as a host program calls it, and compares every answer byte for byte: the
// aarch64 and portable builds must give the x86-64 bytes. Every case runs twice, on the default
// team and on one thread.
//   imgseek_replay_fixtures <fixture directory>
// Prints one line per failure and the closing line "N passed, N failed"; exits 1 on failure.
#include <omp.h>

#include <cstdio>
#include <memory>
#include <string>

#include "imgseek.h"
#include "windows/api_table.h"
#include "windows/fixture_replay.h"

int main(int argc, char** argv) {
  int passed = 0, failed = 0;
  auto check = [&](bool ok, const std::string& what) {
    if (ok) {
      ++passed;
    } else {
      ++failed;
      std::printf("FAIL %s\n", what.c_str());
    }
    return ok;
  };
  auto finish = [&] {
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
  };
  if (argc != 2) {
    std::printf("usage: %s <fixture directory>\n", argv[0]);
    check(false, "fixture directory given");
    return finish();
  }
  // Every case of every kind (the original functions' and the 1.1 interface's), as the Windows
  // client replays them, through the functions this program is linked with.
  const std::unique_ptr<CaseSet> set = LoadCases(argv[1]);
  if (!check(set != nullptr && !set->cases.empty(),
             std::string("fixture cases readable in ") + argv[1]))
    return finish();
  const Api api = LinkedApi();
  const int team = omp_get_max_threads();
  for (int threads : {team, 1}) {
    omp_set_num_threads(threads);
    for (const LoadedCase& lc : set->cases) {
      const std::string diff = Replay(api, lc);
      check(diff.empty(),
            lc.c.kind + " " + lc.c.name + " on " + std::to_string(threads) + " threads: " + diff);
    }
  }
  omp_set_num_threads(team);
  return finish();
}
