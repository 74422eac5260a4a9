#!/usr/bin/env bash
# Installs the Debian 12 packages that a part of the project needs, and only those missing.
#   scripts/install-deps.sh build     compiler, CMake, OpenMP, stb_image, zlib for PNG (zlib licence),
#                                     and xcb with its MIT-SHM,
#                                     RandR and DAMAGE parts for the screen library and the tool
#                                     (libxcb: MIT/X11)
#   scripts/install-deps.sh test      build + GoogleTest, clang 14 sanitizers, clang-format 14,
#                                     Python, Mono C#, zlib and libjpeg-turbo for fixtures (zlib
#                                     licence; IJG/BSD-style), and Xvfb with xrandr for the screen
#                                     tests (X.Org: MIT/X11)
#   scripts/install-deps.sh windows   the i686 and x86_64 mingw-w64 cross compilers (GPL-3; the GCC
#                                     runtimes linked into the DLLs fall under its Runtime Library
#                                     Exception), their zlib, linked into the DLLs for PNG (zlib
#                                     licence), and wine, 32- and 64-bit (LGPL-2.1+)
#   scripts/install-deps.sh arm64     the aarch64 cross compiler (GPL with the GCC runtime
#                                     exception; its libgomp and libstdc++ come with it), qemu-user
#                                     (GPL-2) to run its programs, the arm64 builds of GoogleTest
#                                     (BSD-3), zlib (for the library's PNG and the tests) and
#                                     libjpeg-turbo for the tests, and Debian's
#                                     arm64 runtime (glibc LGPL; libstdc++, libgomp as above) for
#                                     the emulated programs to load as on an arm64 machine
#   scripts/install-deps.sh packages  what scripts/package.sh and test-packages.sh use: zip and
#                                     unzip (Info-ZIP licence), Python's venv, pip, setuptools and
#                                     wheel (MIT; PSF), Mono's C# compiler and runtime (MIT), and
#                                     Node.js with npm (MIT; Artistic-2.0), unless a node and npm
#                                     are installed already; the npm package's one dependency,
#                                     koffi (MIT), comes from the npm registry when it is installed
#   scripts/install-deps.sh bench     OpenCV, the benchmark's peer
set -euo pipefail

packages=()
for group in "$@"; do
  case "$group" in
    build) packages+=(g++ cmake make pkg-config libstb-dev zlib1g-dev libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev
                      libxcb-damage0-dev) ;;
    test) packages+=(g++ cmake make pkg-config libstb-dev libgtest-dev clang-14 libclang-rt-14-dev clang-format-14
                     python3-numpy python3-pil
                     python3-venv python3-pip python3-setuptools python3-wheel
                     libomp-14-dev python3 mono-mcs mono-runtime zlib1g-dev libjpeg62-turbo-dev
                     libxcb1-dev libxcb-shm0-dev libxcb-randr0-dev libxcb-damage0-dev xvfb x11-xserver-utils) ;;
    windows) packages+=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 g++-mingw-w64-x86-64-posix
                        binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine32:i386 wine64) ;;
    arm64) packages+=(g++-aarch64-linux-gnu libgomp1-arm64-cross qemu-user libgtest-dev:arm64
                      zlib1g-dev:arm64 libjpeg62-turbo-dev:arm64 libc6:arm64 libstdc++6:arm64
                      libgomp1:arm64) ;;
    packages) packages+=(zip unzip python3 python3-venv python3-pip python3-setuptools python3-wheel
                         mono-mcs mono-runtime)
              command -v node >/dev/null || packages+=(nodejs)
              command -v npm >/dev/null || packages+=(npm) ;;
    bench) packages+=(libopencv-dev) ;;
    *) echo "install-deps.sh: unknown group '$group' (build, test, windows, arm64, packages, bench)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "install-deps.sh: need root to install: ${missing[*]}" >&2; exit 1; }
  sudo=sudo
fi
for p in "${missing[@]}"; do
  case "$p" in
    *:i386) dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386 ;;
    *:arm64) dpkg --print-foreign-architectures | grep -qx arm64 || $sudo dpkg --add-architecture arm64 ;;
  esac
done
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
