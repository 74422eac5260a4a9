#!/usr/bin/env bash
# imgseek-<version>.tgz, the npm package: the JavaScript API, its TypeScript declarations, the
# native libraries under native/<platform>-<arch>/ and the licence texts; koffi, its one
# dependency, is installed by npm from the registry when the package is. npm pack alone: no
# network, no lockfile (npm does not publish one, and one would record the registry's address).
#   bindings/node/pack.sh <stage> <version> <dist dir>   (the stage of scripts/package.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stage=$1 version=$2 dist=$(mkdir -p "$3" && cd "$3" && pwd)
tree=$stage/npm
rm -rf "$tree"
mkdir -p "$tree/lib" "$tree/licenses"
cp "$here/index.js" "$here/index.d.ts" "$tree/"
cp "$here/lib/"*.js "$tree/lib/"
sed "s/@VERSION@/$version/" "$here/package.json" >"$tree/package.json"
for entry in linux-x64:linux-x64 linux-arm64:linux-arm64 win-x86:win32-ia32 win-x64:win32-x64; do
  IFS=: read -r from to <<<"$entry"
  mkdir -p "$tree/native/$to"
  cp "$stage/native/$from/"* "$tree/native/$to/"
done
cp "$stage/licenses/all/"* "$tree/licenses/"
cat >"$tree/licenses/README.txt" <<TEXT
The native libraries compile in stb_image (stb.copyright: public domain or MIT). The Windows
DLLs link the GCC runtime libraries (gcc-runtime.copyright: GPL-3 with the GCC Runtime Library
Exception) and mingw-w64's winpthreads (mingw-w64-runtime.copyright). koffi, installed beside
this package by npm, is MIT.
TEXT
rm -f "$dist/imgseek-$version.tgz"
(cd "$tree" && npm pack --silent --pack-destination "$dist" >/dev/null)
[ -f "$dist/imgseek-$version.tgz" ]
