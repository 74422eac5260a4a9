#!/usr/bin/env bash
# The screen benchmark: for a 1080p and a 4K screen, each on an Xvfb of its own (depth 24, MIT-SHM
# as a local X server has it), the library's grab against Pillow's ImageGrab.grab on the same
# server, and locate_on_screen against a grab and a search (bench/screen/screen_bench.py).
# Prints figures; nothing is asserted.
#   scripts/bench-screen.sh [rounds]     (default 15; the medians are printed)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-15}

bash scripts/install-deps.sh test
build=${IMGSEEK_BENCH_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "${IMGSEEK_JOBS:-$(nproc)}" --target imgseek imgseek_screen imgseek_screen_paint

work=$(mktemp -d)
xvfb_pid=""
finish() {
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
  rm -rf "$work"
}
trap finish EXIT
unset WAYLAND_DISPLAY
python=/usr/bin/python3
[ -x "$python" ] || python=python3

for size in 1920x1080 3840x2160; do
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset -screen 0 "${size}x24" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  # Busy pixels everywhere, so that no compression or shortcut flatters anyone.
  "$build/tests/screen/imgseek_screen_paint" 3
  IMGSEEK_LIBRARY="$build/src/libimgseek.so.1" IMGSEEK_SCREEN_LIBRARY="$build/src/screen/libimgseek_screen.so.1" \
    PYTHONPATH="$PWD/bindings/python" PYTHONDONTWRITEBYTECODE=1 "$python" bench/screen/screen_bench.py "$rounds"
  kill "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=""
done
