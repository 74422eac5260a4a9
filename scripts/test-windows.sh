#!/usr/bin/env bash
# The 32-bit Windows DLL: cross-builds imgseek.dll and its test clients with mingw-w64, reads
# the DLL's export and import tables, and runs the clients under wine in a throwaway prefix
# against the answers that the Linux build gives for the same fixtures in this run.
#   scripts/test-windows.sh [linux build dir] [windows build dir]
# Defaults: build/release and build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
linux_build=${1:-build/release}
windows_build=${2:-build/windows}

bash scripts/install-deps.sh test windows

# The Linux side writes the fixtures and its own answers.
cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target imgseek_write_windows_fixtures

# The cross build: the DLL, the client that loads it and the clients linked against its
# import libraries; nothing else of the test suite, the tools or the benchmark.
cmake -S . -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake \
  -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_BUILD_TESTS=ON -DIMGSEEK_BUILD_TOOLS=OFF \
  -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_FUZZ=OFF --no-warn-unused-cli >/dev/null
cmake --build "$windows_build" -j "$jobs"
clients=$(cd "$windows_build/tests/windows" && pwd)
# The clients load the DLL from their own folder; the build copies it there only when a client
# is relinked, so the DLL just built goes there on every run.
cp "$windows_build/src/imgseek.dll" "$clients/"

bash tests/windows/check_dll_tables.sh "$windows_build/src/imgseek.dll"

# A wine prefix of its own, without a display, torn down on every exit (the prefix is set
# before the trap, so that wineserver -k never reaches another prefix's server).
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
run_wine "client, default thread count" wine "$clients/imgseek_windows_client.exe" .
run_wine "client, OMP_NUM_THREADS=1" env OMP_NUM_THREADS=1 wine "$clients/imgseek_windows_client.exe" .
run_wine "linked against libimgseek.dll.a" wine "$clients/imgseek_import_client_dll_a.exe"
run_wine "linked against imgseek.lib" wine "$clients/imgseek_import_client_lib.exe"
echo "Windows DLL: all passed"
