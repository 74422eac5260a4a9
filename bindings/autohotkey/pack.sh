#!/usr/bin/env bash
# imgseek-autohotkey-<version>.zip: imgseek.ahk with both DLLs where it looks for them
# (x86\imgseek.dll, x64\imgseek.dll) and the licence texts.
#   bindings/autohotkey/pack.sh <stage> <version> <dist dir>   (the stage of scripts/package.sh)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stage=$1 version=$2 dist=$(mkdir -p "$3" && cd "$3" && pwd)
tree=$stage/autohotkey/imgseek
rm -rf "$stage/autohotkey"
mkdir -p "$tree/x86" "$tree/x64" "$tree/licenses"
cp "$here/imgseek.ahk" "$tree/"
cp "$stage/native/win-x86/imgseek.dll" "$tree/x86/"
cp "$stage/native/win-x64/imgseek.dll" "$tree/x64/"
cp "$stage/licenses/all/"* "$tree/licenses/"
echo "$version" >"$tree/VERSION"
rm -f "$dist/imgseek-autohotkey-$version.zip"
(cd "$stage/autohotkey" && zip -q -X -D -r "$dist/imgseek-autohotkey-$version.zip" imgseek)
