#!/usr/bin/env bash
# Builds into dist/ everything a release publishes, each package with the libraries of its
# platforms and the licence texts of what it bundles:
# (the screen library beside the core, but for linux-arm64):
#   imgseek-<v>.tar.gz and imgseek-<v>-py3-none-{linux_x86_64,linux_aarch64,win32,win_amd64}.whl
#   Imgseek.<v>.nupkg       (lib/net45/Imgseek.dll; runtimes/{linux-x64,linux-arm64,win-x86,win-x64})
#   imgseek-<v>.tgz         (the npm package; native/{linux-x64,linux-arm64,win32-ia32,win32-x64})
#   imgseek-autohotkey-<v>.zip  (imgseek.ahk and both DLLs)
# The version is the header's (IMGSEEK_VERSION_STRING). Build folders that exist are reused
# (scripts/test.sh makes them all); a missing one is configured and only its libraries built.
#   scripts/package.sh [linux build] [32-bit windows build] [x64 windows build] [aarch64 build]
# Defaults: build/release, build/windows, build/windows64, build/arm64. scripts/test-packages.sh
# checks every artifact as its users consume it.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${IMGSEEK_JOBS:-$(nproc)}
linux_build=${1:-build/release}
windows_build=${2:-build/windows}
windows64_build=${3:-build/windows64}
arm_build=${4:-build/arm64}

bash scripts/install-deps.sh build windows arm64 packages

version=$(sed -n 's/^#define IMGSEEK_VERSION_STRING "\(.*\)"$/\1/p' include/imgseek.h)
[ -n "$version" ] || { echo "package.sh: no IMGSEEK_VERSION_STRING in include/imgseek.h" >&2; exit 1; }

# The libraries of one build folder: the core and the screen library, nothing else.
#   build_libraries <build dir> [toolchain file]
build_libraries() {
  if [ ! -f "$1/CMakeCache.txt" ]; then
    local toolchain=()
    [ -n "${2:-}" ] && toolchain=(-DCMAKE_TOOLCHAIN_FILE="$2")
    cmake -S . -B "$1" "${toolchain[@]}" -DCMAKE_BUILD_TYPE=Release -DIMGSEEK_WERROR=ON \
      -DIMGSEEK_BUILD_TESTS=OFF -DIMGSEEK_BUILD_TOOLS=OFF -DIMGSEEK_BUILD_BENCH=OFF \
      -DIMGSEEK_BUILD_FUZZ=OFF --no-warn-unused-cli >/dev/null
  fi
  cmake --build "$1" -j "$jobs" --target imgseek
  # A cross build for aarch64 finds no arm64 xcb, so it has no screen library.
  # (The list is read whole: grep -q stopping early would fail the pipeline under pipefail.)
  local targets
  targets=$(cmake --build "$1" --target help)
  if grep -qw imgseek_screen <<<"$targets"; then
    cmake --build "$1" -j "$jobs" --target imgseek_screen
  fi
}
build_libraries "$linux_build"
build_libraries "$windows_build" cmake/toolchain-i686-mingw.cmake
build_libraries "$windows64_build" cmake/toolchain-x86_64-mingw.cmake
build_libraries "$arm_build" cmake/toolchain-aarch64-linux.cmake

rm -rf dist
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

# One folder of libraries per platform: <platform>/{libimgseek.so.1,libimgseek_screen.so.1} or
# {imgseek.dll,imgseek_screen.dll}; linux-arm64 has the core alone (see build_libraries).
for entry in "linux-x64:$linux_build:so" "linux-arm64:$arm_build:so" \
             "win-x86:$windows_build:dll" "win-x64:$windows64_build:dll"; do
  IFS=: read -r platform build kind <<<"$entry"
  mkdir -p "$stage/native/$platform"
  if [ "$kind" = so ]; then
    cp "$build/src/libimgseek.so.1" "$stage/native/$platform/"
    if [ -f "$build/src/screen/libimgseek_screen.so.1" ]; then
      cp "$build/src/screen/libimgseek_screen.so.1" "$stage/native/$platform/"
    fi
  else
    cp "$build/src/imgseek.dll" "$build/src/screen/imgseek_screen.dll" "$stage/native/$platform/"
  fi
done

# The licence texts: stb's for every library (its decoder is compiled in), and for the DLLs the
# GCC runtime's (libgcc, libstdc++, libgomp, under the GCC Runtime Library Exception) and the
# mingw-w64 runtime's (winpthreads), which the DLLs link statically. The Linux libraries load
# the system's libstdc++ and libgomp instead. The project has no licence file of its own yet.
mkdir -p "$stage/licenses/linux" "$stage/licenses/all"
cp /usr/share/doc/libstb-dev/copyright "$stage/licenses/linux/stb.copyright"
cp "$stage/licenses/linux/stb.copyright" "$stage/licenses/all/"
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/all/gcc-runtime.copyright"
cp /usr/share/doc/mingw-w64-common/copyright "$stage/licenses/all/mingw-w64-runtime.copyright"
if [ -f LICENSE ]; then cp LICENSE "$stage/licenses/linux/imgseek.LICENSE" "$stage/licenses/all/imgseek.LICENSE"; fi

bash scripts/package-python.sh "$stage" "$version" dist
bash bindings/dotnet/pack.sh "$stage" "$version" dist
bash bindings/node/pack.sh "$stage" "$version" dist
bash bindings/autohotkey/pack.sh "$stage" "$version" dist
echo "dist/:"
ls -1 dist
