#!/usr/bin/env bash
# The screen library on real X servers: starts Xvfb (on a free display, -displayfd) in each
# configuration it tests, paints known pixels on the root window, and checks what the library,
# the tool and the Python package grab and find there; then the Windows DLLs' GDI path under wine
# on the same kind of server. Every Xvfb is stopped on every exit. Needs no DISPLAY of its own.
#   scripts/test-screen.sh [linux build dir] [32-bit windows build dir] [x64 windows build dir]
# Defaults: build/release, build/windows, build/windows64 (configured as scripts/test-windows.sh
# configures them, so the two scripts share the builds). IMGSEEK_SCREEN_WINDOWS=0 leaves the
# Windows part out.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}
linux_build=${1:-build/release}
windows_build=${2:-build/windows}
windows64_build=${3:-build/windows64}

windows=${IMGSEEK_SCREEN_WINDOWS:-1}
if [ "$windows" = 1 ]; then bash scripts/install-deps.sh test windows; else bash scripts/install-deps.sh test; fi

cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$linux_build" -j "$jobs" --target imgseek_screen imgseek_cli screen_x11_tests imgseek_screen_paint
tests_bin=$(cd "$linux_build/tests/screen" && pwd)

work=$(mktemp -d)
xvfb_pid=""
stop_xvfb() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
  fi
}
finish() {
  [ -n "${WINEPREFIX:-}" ] && { wineserver -k >/dev/null 2>&1 || true; }
  stop_xvfb
  rm -rf "$work"
}
trap finish EXIT
unset WAYLAND_DISPLAY

# start_xvfb <Xvfb arguments>: a server on the first free display, DISPLAY set to it. -noreset:
# the painted root survives the painter's exit (a server resets when its last client leaves).
# With "-listen tcp" the display is 127.0.0.1:N.
start_xvfb() {
  rm -f "$work/display"
  Xvfb -displayfd 3 -nolisten tcp -noreset "$@" 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "Xvfb $* did not start" >&2; exit 1; }
    sleep 0.1
  done
  [ -s "$work/display" ] || { echo "Xvfb $* gave no display number" >&2; exit 1; }
  # A server that listens on TCP is reached through it, as a remote display is.
  local host=""
  [[ " $* " == *" -listen tcp "* ]] && host=127.0.0.1
  export DISPLAY="$host:$(cat "$work/display")"
}

# run_case <label> <Xvfb arguments...> -- <monitors "name WxH+X+Y" ...>
# The monitors are made with xrandr --setmonitor in that order; the one whose name starts with
# '*' is the primary one (xrandr's own notation) and takes the screen's output ("screen" on
# Xvfb). The library must list the primary first, then the others in the server's order.
run_case() {
  local label=$1
  shift
  local xvfb_args=()
  while [ "$#" -gt 0 ] && [ "$1" != "--" ]; do xvfb_args+=("$1"); shift; done
  [ "$#" -gt 0 ] && shift
  start_xvfb "${xvfb_args[@]}"
  local primary="" others=""
  for monitor in "$@"; do
    local name=${monitor%% *} geometry=${monitor#* } output=none
    local size=${geometry%%+*} place=${geometry#*+}
    local w=${size%x*} h=${size#*x} x=${place%+*} y=${place#*+}
    if [ "${name:0:1}" = "*" ]; then
      output=screen
      primary="$x,$y,$w,$h,${name:1}"
    else
      others+=";$x,$y,$w,$h,$name"
    fi
    # The millimetres (after each /) are any size.
    xrandr --setmonitor "$name" "${w}/100x${h}/100+${x}+${y}" "$output" >/dev/null
  done
  local expected="$primary$others"
  expected=${expected#;}
  echo "== $label ($DISPLAY)"
  IMGSEEK_TEST_MONITORS="$expected" "$tests_bin/screen_x11_tests" --gtest_brief=1
  for check in "${case_checks[@]}"; do "$check" "$expected"; done
  stop_xvfb
}
case_checks=()

# The tool and the Python package, on the depth-24 servers (their pattern is the 8-bit one).
python=/usr/bin/python3
[ -x "$python" ] || python=python3
clients() {
  echo "-- the tool and the Python package"
  IMGSEEK_TEST_MONITORS="$1" IMGSEEK_SCREEN_PAINT="$tests_bin/imgseek_screen_paint" \
    IMGSEEK_TOOL="$(cd "$linux_build/tools" && pwd)/imgseek" \
    IMGSEEK_LIBRARY="$(cd "$linux_build/src" && pwd)/libimgseek.so.1" \
    IMGSEEK_SCREEN_LIBRARY="$tests_bin/../../src/screen/libimgseek_screen.so.1" \
    PYTHONPATH="$PWD/bindings/python:$PWD/tests/screen" PYTHONDONTWRITEBYTECODE=1 \
    "$python" -m unittest -q test_screen_cli test_screen_python test_screen_pyscreeze
}

case_checks=(clients)
run_case "depth 24, MIT-SHM" -screen 0 1280x720x24
run_case "depth 24, no MIT-SHM (plain GetImage), no DAMAGE (wait looks every time)" -screen 0 1024x768x24 \
  -extension MIT-SHM -extension DAMAGE
run_case "three RandR monitors, the primary in the middle" -screen 0 1920x600x24 -- \
  "left 640x600+0+0" "*middle 640x600+640+0" "right 640x600+1280+0"
# Over TCP the server offers MIT-SHM but cannot tell whose the segment is, so it refuses to attach
# it (as a remote one must): the library falls back to the plain request. Xvfb admits only this
# machine's own addresses.
run_case "depth 24 over TCP: MIT-SHM offered, the attach refused" -screen 0 800x600x24 -listen tcp
case_checks=()
run_case "depth 16, no MIT-SHM" -screen 0 800x600x16 -extension MIT-SHM
# A server that goes away under a waiting tool: exit 2 with the reason, no signal.
echo "== the X server stops under imgseek wait"
start_xvfb -screen 0 640x480x24
tool="$linux_build/tools/imgseek"
"$tests_bin/imgseek_screen_paint" 3
"$tool" screen --region 5,5,30,30 -o "$work/piece.png"
"$tests_bin/imgseek_screen_paint" 4
rc=0
"$tool" wait --screen "$work/piece.png" --timeout 60 --interval 50 2>"$work/wait.err" &
waiting=$!
sleep 0.5
stop_xvfb
wait "$waiting" || rc=$?
if [ "$rc" != 2 ] || ! grep -q "connection to the X server" "$work/wait.err"; then
  echo "imgseek wait ended with $rc when its server stopped:" >&2
  cat "$work/wait.err" >&2
  exit 1
fi
cat "$work/wait.err"

# The Windows DLLs: wine's desktop is the X server's root, so a grab through imgseek_screen.dll
# must give the painted pattern.
if [ "$windows" = 1 ]; then
  windows_client() {
    cmake -S . -B "$2" -DCMAKE_TOOLCHAIN_FILE="$1" \
      -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_BUILD_TESTS=ON -DIMGSEEK_BUILD_TOOLS=OFF \
      -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_FUZZ=OFF --no-warn-unused-cli >/dev/null
    cmake --build "$2" -j "$jobs" --target imgseek_windows_screen_client
    # Exactly the five exports, with their ordinals; only Windows' own DLLs imported.
    local table
    table=$("$3-objdump" -p "$2/src/screen/imgseek_screen.dll")
    for name in imgseek_screen_open imgseek_screen_close imgseek_screen_monitors imgseek_screen_grab \
                imgseek_screen_last_reason; do
      grep -q "\] $name\$" <<<"$table" || { echo "imgseek_screen.dll does not export $name" >&2; exit 1; }
    done
    [ "$(grep -c '^\s*\[ *[0-9]*\] imgseek_screen_' <<<"$table")" = 5 ] || { echo "imgseek_screen.dll exports more" >&2; exit 1; }
    if grep "DLL Name:" <<<"$table" | grep -viqE "(KERNEL32|USER32|GDI32|msvcrt)\.dll"; then
      echo "imgseek_screen.dll imports a DLL that is not Windows' own:" >&2
      grep "DLL Name:" <<<"$table" >&2
      exit 1
    fi
  }
  windows_client cmake/toolchain-i686-mingw.cmake "$windows_build" i686-w64-mingw32
  windows_client cmake/toolchain-x86_64-mingw.cmake "$windows64_build" x86_64-w64-mingw32
  export WINEPREFIX=$work/prefix HOME=$work/home TMPDIR=$work/tmp WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  mkdir -p "$WINEPREFIX" "$HOME" "$TMPDIR"
  start_xvfb -screen 0 1280x720x24
  wineboot -i >/dev/null 2>&1
  "$tests_bin/imgseek_screen_paint" 11
  # Each DLL as it chooses (Desktop Duplication first: wine lacks it, so this is the fallback
  # from it to GDI) and with GDI forced.
  for build in "$windows_build" "$windows64_build"; do
    echo "== imgseek_screen.dll under wine, duplication falling back to GDI ($build, $DISPLAY)"
    (cd "$build/tests/screen" && wine ./imgseek_windows_screen_client.exe 11)
    echo "== imgseek_screen.dll under wine, IMGSEEK_SCREEN_GDI=1 ($build, $DISPLAY)"
    (cd "$build/tests/screen" && IMGSEEK_SCREEN_GDI=1 wine ./imgseek_windows_screen_client.exe 11)
  done
  wineserver -k >/dev/null 2>&1 || true
  stop_xvfb
fi
echo "screen library on Xvfb: all passed"
