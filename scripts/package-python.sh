#!/usr/bin/env bash
# The Python sdist and the four wheels, from the libraries and licences that scripts/package.sh
# stages (<stage>/native/<platform>/, <stage>/licenses/{linux,all}/).
#   scripts/package-python.sh <stage> <version> <dist dir>
set -euo pipefail
cd "$(dirname "$0")/.."
stage=$1 version=$2 dist=$(mkdir -p "$3" && cd "$3" && pwd)
python=/usr/bin/python3  # Debian's, with its setuptools, wheel and pip

# The sdist: the package folder and the header it reads the version from, with the licences; it
# bundles no library (its users build one, or install it with cmake --install).
tree=$stage/python-sdist
rm -rf "$tree"
mkdir -p "$tree/bindings" "$tree/include"
cp -r bindings/python "$tree/bindings/"
rm -rf "$tree/bindings/python/build" "$tree/bindings/python/"*.egg-info
find "$tree" -name __pycache__ -prune -exec rm -rf {} +
cp include/imgseek.h "$tree/include/"
cp docs/python.md "$tree/bindings/python/README.md"  # the sdist's README
mkdir -p "$tree/bindings/python/licenses"
cp "$stage/licenses/linux/"* "$tree/bindings/python/licenses/"
(cd "$tree/bindings/python" && "$python" setup.py -q sdist -d "$dist" >/dev/null)

# A wheel per platform, py3-none-<platform>: one core library, and the screen library where
# the platform has one.
for entry in "linux_x86_64:linux-x64:libimgseek.so.1:libimgseek_screen.so.1:linux" \
             "linux_aarch64:linux-arm64:libimgseek.so.1:libimgseek_screen.so.1:linux" \
             "win32:win-x86:imgseek.dll:imgseek_screen.dll:all" \
             "win_amd64:win-x64:imgseek.dll:imgseek_screen.dll:all"; do
  IFS=: read -r tag platform core screen licences <<<"$entry"
  [ -f "$stage/native/$platform/$screen" ] || screen=""
  env IMGSEEK_WHEEL_PLATFORM="$tag" IMGSEEK_BUNDLE_LIBRARY="$stage/native/$platform/$core" \
    IMGSEEK_BUNDLE_SCREEN_LIBRARY="${screen:+$stage/native/$platform/$screen}" \
    IMGSEEK_BUNDLE_LICENSES="$stage/licenses/$licences" \
    "$python" -m pip wheel --quiet --no-deps --no-index --no-build-isolation -w "$dist" bindings/python
done
ls "$dist/imgseek-$version.tar.gz" "$dist/imgseek-$version-py3-none-"{linux_x86_64,linux_aarch64,win32,win_amd64}.whl >/dev/null
