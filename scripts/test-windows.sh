#!/usr/bin/env bash
# The Windows DLLs, 32-bit x86 and x64: cross-builds each imgseek.dll and its test clients with
# mingw-w64, reads each DLL's export and import tables, and runs the clients under wine in one
# throwaway prefix against the answers that the Linux build gives for the same fixtures in this
# run.
#   scripts/test-windows.sh [linux build dir] [32-bit windows build dir] [x64 windows build dir]
# Defaults: build/release, build/windows and build/windows64.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}  # IMGSEEK_JOBS caps the build jobs on a shared machine
linux_build=${1:-build/release}
windows_build=${2:-build/windows}
windows64_build=${3:-build/windows64}

bash scripts/install-deps.sh test windows

# The Linux side writes the fixtures and its own answers.
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target imgseek_write_windows_fixtures

# The cross builds: the DLL, the client that loads it and the clients linked against its
# import libraries; nothing else of the test suite, the tools or the benchmark.
#   cross_build <toolchain file> <build dir> <binutils architecture>
cross_build() {
  cmake -S . -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1" \
    -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_WERROR=ON -DIMGSEEK_BUILD_TESTS=ON -DIMGSEEK_BUILD_TOOLS=OFF \
    -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_FUZZ=OFF --no-warn-unused-cli >/dev/null
  cmake --build "$2" -j "$jobs"
  # The clients load the DLL from their own folder; the build copies it there only when a
  # client is relinked, so the DLL just built goes there on every run.
  cp "$2/src/imgseek.dll" "$2/tests/windows/"
  bash tests/windows/check_dll_tables.sh "$2/src/imgseek.dll" "$3"
}
cross_build cmake/toolchain-i686-mingw.cmake "$windows_build" i686
cross_build cmake/toolchain-x86_64-mingw.cmake "$windows64_build" x86_64
clients=$(cd "$windows_build/tests/windows" && pwd)
clients64=$(cd "$windows64_build/tests/windows" && pwd)

# A wine prefix of its own, without a display, torn down on every exit (the prefix is set
# before the trap, so that wineserver -k never reaches another prefix's server). With wine64
# installed, the prefix that wineboot makes is a 64-bit one with WoW64 (a syswow64 folder), and
# the one `wine` launcher runs both kinds of program in it: a 32-bit one in the 32-bit loader,
# an x64 one in wine64, which the 32-bit loader hands it to.
work=$(mktemp -d)
export WINEPREFIX=$work/prefix HOME=$work/home TMPDIR=$work/tmp WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
finish() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap finish EXIT
fixtures=$work/fixtures
mkdir -p "$fixtures" "$HOME" "$TMPDIR" "$WINEPREFIX"

# The fixtures: pictures in every format, and the files that once crashed the decoder.
"$linux_build/tests/windows/imgseek_write_windows_fixtures" "$fixtures" tests/hostile-inputs

# Runs a program under wine; a run that dies in wine's own start-up, before the client prints
# its closing line, is tried once more. A test failure is never retried. With --quiet the
# output is shown only on failure.
run_wine() {
  local show=1
  if [ "$1" = --quiet ]; then show=0; shift; fi
  local label=$1 log=$work/wine.log attempt
  shift
  for attempt in 1 2; do
    echo "== $label"
    local rc=0
    (cd "$fixtures" && "$@") >"$log" 2>&1 || rc=$?
    if [ "$show" = 1 ] || [ "$rc" -ne 0 ]; then cat "$log"; fi
    if [ "$rc" -ne 0 ] && [ "$attempt" = 1 ] && ! grep -qE '^[0-9]+ passed, [0-9]+ failed' "$log" &&
      grep -q "recvmsg: Connection reset by peer" "$log"; then
      echo "(wine failed to start; once more)"
      continue
    fi
    return "$rc"
  done
}

wineserver -p
run_wine --quiet "wineboot" wineboot -i
if [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "the wine prefix is not a 64-bit one (no syswow64): is wine64 installed?" >&2
  exit 1
fi
# Every check of each client, for each DLL: 32-bit, then x64.
#   run_clients <label> <client folder>
run_clients() {
  run_wine "$1 client, default thread count" wine "$2/imgseek_windows_client.exe" .
  run_wine "$1 client, OMP_NUM_THREADS=1" env OMP_NUM_THREADS=1 wine "$2/imgseek_windows_client.exe" .
  run_wine "$1 linked against libimgseek.dll.a" wine "$2/imgseek_import_client_dll_a.exe"
  run_wine "$1 linked against imgseek.lib" wine "$2/imgseek_import_client_lib.exe"
}
run_clients 32-bit "$clients"
run_clients x64 "$clients64"
echo "Windows DLLs, 32-bit and x64: all passed"
