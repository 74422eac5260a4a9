#!/usr/bin/env bash
# Builds every package (scripts/package.sh, reusing the build folders given) and checks each as
# its users consume it, offline, in folders of its own:
#   Python  the wheels' tags and contents, the Windows wheels' DLL tables and loader choice; the
#           Linux wheel pip-installed into a fresh venv, where the package's tests run; the
#           sdist installed the same way;
#   .NET    the nupkg's layout, and a C# program compiled against its lib/ assembly and run by
#           Mono with the assembly's runtimes/ folder beside it;
#   Node    the npm package installed into a fresh folder, its tests run by node --test;
#   AutoHotkey  the zip's contents (AutoHotkey does not run here).
#   scripts/test-packages.sh [linux build] [32-bit windows build] [x64 windows build] [aarch64 build]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/package.sh "$@"
version=$(sed -n 's/^#define IMGSEEK_VERSION_STRING "\(.*\)"$/\1/p' include/imgseek.h)
dist=$root/dist
python=/usr/bin/python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Nothing of the checkout may be reached but through the packages.
unset PYTHONPATH IMGSEEK_LIBRARY IMGSEEK_SCREEN_LIBRARY LD_LIBRARY_PATH

echo "== Python: the wheels and the sdist"
"$python" tests/packages/check_wheels.py "$dist" "$version"
for entry in win32:i686 win_amd64:x86_64; do
  IFS=: read -r tag arch <<<"$entry"
  mkdir -p "$work/$tag"
  (cd "$work/$tag" && unzip -q "$dist/imgseek-$version-py3-none-$tag.whl")
  echo "-- $tag: imgseek.dll's tables"
  bash tests/windows/check_dll_tables.sh "$work/$tag/imgseek/imgseek.dll" "$arch" | tail -1
done

echo "-- a wheel rebuilt with another library carries the new one"
first=$work/stage-a/libimgseek.so.1
mkdir -p "$work/stage-a" "$work/rebuilt"
printf 'an earlier library' >"$first"
for library in "$first" "$root/${1:-build/release}/src/libimgseek.so.1"; do
  IMGSEEK_WHEEL_PLATFORM=linux_x86_64 IMGSEEK_BUNDLE_LIBRARY=$library \
    "$python" -m pip wheel --quiet --no-deps --no-index --no-build-isolation -w "$work/rebuilt" bindings/python
done
(cd "$work/rebuilt" && unzip -q -o ./*.whl imgseek/libimgseek.so.1 && cmp imgseek/libimgseek.so.1 "$library")

echo "== Python: the Linux wheel in a fresh venv, the package's tests"
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index "$dist/imgseek-$version-py3-none-linux_x86_64.whl"
cp -r tests/python "$work/python-tests"
installed=$(cd "$work" && "$work/venv/bin/python" -c 'import imgseek, os; print(os.path.dirname(imgseek.__file__))')
case "$installed" in "$work/venv/"*) ;; *) echo "imgseek imported from $installed, not the venv" >&2; exit 1 ;; esac
(cd "$work/python-tests" && IMGSEEK_VERSION=$version IMGSEEK_LIBRARY=$installed/libimgseek.so.1 \
  "$work/venv/bin/python" -m unittest test_loader test_bindings test_pixels test_model test_multiprocessing)
# The same tests without IMGSEEK_LIBRARY would load the same file: the loader's first place.
(cd "$work" && "$work/venv/bin/python" -c '
import imgseek, os, sys
from imgseek import _library
lib = _library.load_library()
assert os.path.samefile(lib._name, os.path.join(os.path.dirname(imgseek.__file__), "libimgseek.so.1")), lib._name
print("the venv loads", lib._name)')

echo "== Python: the sdist in a fresh venv"
"$python" -m venv --system-site-packages "$work/venv-sdist"
IMGSEEK_BUNDLE_LIBRARY=$root/${1:-build/release}/src/libimgseek.so.1 \
  "$work/venv-sdist/bin/pip" install --quiet --no-index --no-build-isolation "$dist/imgseek-$version.tar.gz"
(cd "$work" && "$work/venv-sdist/bin/python" -c "
import imgseek
assert imgseek.__version__ == '$version', imgseek.__version__
print('sdist:', imgseek.__version__, imgseek.locate_all('$root/samples/icon.png', '$root/samples/desktop.png'))")

echo "== .NET: the nupkg, referenced as a package consumer does"
nupkg=$dist/Imgseek.$version.nupkg
mkdir -p "$work/nupkg" "$work/dotnet-app"
(cd "$work/nupkg" && unzip -q "$nupkg")
for needed in "[Content_Types].xml" _rels/.rels Imgseek.nuspec lib/net45/Imgseek.dll licenses/stb.copyright \
              licenses/gcc-runtime.copyright runtimes/linux-x64/native/libimgseek.so.1 \
              runtimes/linux-arm64/native/libimgseek.so.1 runtimes/win-x86/native/imgseek.dll \
              runtimes/win-x64/native/imgseek.dll; do
  [ -f "$work/nupkg/$needed" ] || { echo "the nupkg has no $needed" >&2; exit 1; }
done
grep -q "<version>$version</version>" "$work/nupkg/Imgseek.nuspec"
"$python" - "$work/nupkg" <<'PY'
import sys, os
sys.path.insert(0, os.path.join(os.getcwd(), "tests", "packages"))
from binary_machine import machine
expected = {"linux-x64": "x86_64", "linux-arm64": "aarch64", "win-x86": "i386", "win-x64": "amd64"}
for rid, want in expected.items():
    folder = os.path.join(sys.argv[1], "runtimes", rid, "native")
    for name in os.listdir(folder):
        with open(os.path.join(folder, name), "rb") as f:
            got = machine(f.read(4096))
        assert got == want, (rid, name, got)
print("runtimes: each library built for its rid")
PY
# A consumer's build output: the program, the package's assembly, its runtimes/ folder.
sed "s/@VERSION@/$version/" tests/packages/DotnetConsumer.cs >"$work/dotnet-app/DotnetConsumer.cs"
mcs -warnaserror+ -r:"$work/nupkg/lib/net45/Imgseek.dll" -out:"$work/dotnet-app/DotnetConsumer.exe" \
  "$work/dotnet-app/DotnetConsumer.cs"
cp "$work/nupkg/lib/net45/Imgseek.dll" "$work/dotnet-app/"
cp -r "$work/nupkg/runtimes" "$work/dotnet-app/"
(cd "$work" && LC_ALL=de_DE.UTF-8 mono "$work/dotnet-app/DotnetConsumer.exe" "$root/samples")
# The example of docs/csharp.md, as printed there, against the same package.
mkdir -p "$work/dotnet-doc/samples"
cp samples/desktop.png samples/icon.png "$work/dotnet-doc/samples/"
cmake -DPAGE=docs/csharp.md -DHEADING="The Imgseek package" -DLANGUAGE=csharp \
  -DOUT="$work/dotnet-doc/FindIcon.cs" -P tests/packages/write_doc_block.cmake
mcs -warnaserror+ -r:"$work/nupkg/lib/net45/Imgseek.dll" -out:"$work/dotnet-doc/FindIcon.exe" "$work/dotnet-doc/FindIcon.cs"
cp -r "$work/nupkg/lib/net45/Imgseek.dll" "$work/nupkg/runtimes" "$work/dotnet-doc/"
printf '%s\n' "imgseek $version" 20,100,1.0000 120,366,0.9365 "0 matches in the grey grab" \
  "status 3: (the library's sentence)" "edges 640x400" \
  >"$work/dotnet-doc/expected.txt"
(cd "$work/dotnet-doc" && LC_ALL=de_DE.UTF-8 mono FindIcon.exe |
  sed "s/^status 3: .*could not be decoded.*/status 3: (the library's sentence)/" >printed.txt)
diff "$work/dotnet-doc/expected.txt" "$work/dotnet-doc/printed.txt"
[ -s "$work/dotnet-doc/edges.bmp" ]
echo "docs/csharp.md's example: as its comments say"
cmake -DPAGE=docs/csharp.md -DHEADING="The package's prepared source" -DLANGUAGE=csharp \
  -DOUT="$work/dotnet-doc/FindMany.cs" -P tests/packages/write_doc_block.cmake
mcs -warnaserror+ -r:"$work/nupkg/lib/net45/Imgseek.dll" -out:"$work/dotnet-doc/FindMany.exe" "$work/dotnet-doc/FindMany.cs"
printf '%s\n' 20,100,1.0000 120,366,0.9365 "2 answers, the first 20,100,1.0000" >"$work/dotnet-doc/expected-many.txt"
(cd "$work/dotnet-doc" && LC_ALL=de_DE.UTF-8 mono FindMany.exe >printed-many.txt)
diff "$work/dotnet-doc/expected-many.txt" "$work/dotnet-doc/printed-many.txt"
echo "docs/csharp.md's prepared source: as its comments say"

echo "== Node: the npm package installed into a fresh folder, node --test"
# koffi comes from npm's cache, else the registry; its install script is not run: the package
# ships koffi's prebuilt binaries, and the script would fetch Node's headers to build one if it
# judged them unusable. No lockfile is written.
mkdir -p "$work/node-app"
cp tests/packages/node/imgseek.test.js "$work/node-app/"
echo '{ "name": "imgseek-consumer", "private": true }' >"$work/node-app/package.json"
(cd "$work/node-app" &&
  npm install --silent --ignore-scripts --prefer-offline --no-package-lock --no-audit --no-fund \
    "$dist/imgseek-$version.tgz" &&
  { IMGSEEK_SAMPLES=$root/samples IMGSEEK_VERSION=$version node --test >node-test.log 2>&1 || { cat node-test.log; exit 1; }; } &&
  tail -9 node-test.log)
# The example of docs/node.md, as printed there, from the same folder.
mkdir -p "$work/node-app/samples"
cp samples/desktop.png samples/icon.png "$work/node-app/samples/"
cmake -DPAGE=docs/node.md -DHEADING=Example -DLANGUAGE=javascript -DOUT="$work/node-app/example.js" \
  -P tests/packages/write_doc_block.cmake
printf '%s\n' "imgseek $version" "{ x: 20, y: 100, width: 32, height: 32, score: 1, scale: 1 }" 20,100,1.0000 \
  120,366,0.9365 null "best 0.9365 at 120,366" "TemplateUndecodableError 4" "edges 640x400" >"$work/node-app/expected.txt"
(cd "$work/node-app" && node example.js >printed.txt)
diff "$work/node-app/expected.txt" "$work/node-app/printed.txt"
[ -s "$work/node-app/edges.bmp" ]
echo "docs/node.md's example: as its comments say"
cmake -DPAGE=docs/node.md -DHEADING="A prepared source" -DLANGUAGE=javascript -DOUT="$work/node-app/prepared.js" \
  -P tests/packages/write_doc_block.cmake
printf '%s\n' "{ x: 20, y: 100, width: 32, height: 32, score: 1, scale: 1 }" 1,1 >"$work/node-app/expected-prepared.txt"
(cd "$work/node-app" && node prepared.js >printed-prepared.txt)
diff "$work/node-app/expected-prepared.txt" "$work/node-app/printed-prepared.txt"
echo "docs/node.md's prepared source: as its comments say"

echo "== AutoHotkey: the zip (AutoHotkey does not run here)"
mkdir -p "$work/ahk"
(cd "$work/ahk" && unzip -q "$dist/imgseek-autohotkey-$version.zip")
"$python" - "$work/ahk/imgseek" "$version" <<'PY'
import os, sys
sys.path.insert(0, os.path.join(os.getcwd(), "tests", "packages"))
from binary_machine import machine
folder, version = sys.argv[1:]
for sub, want in (("x86", "i386"), ("x64", "amd64")):
    with open(os.path.join(folder, sub, "imgseek.dll"), "rb") as f:
        assert machine(f.read(4096)) == want, sub
assert open(os.path.join(folder, "VERSION")).read().strip() == version
for name in ("imgseek.ahk", "licenses/stb.copyright", "licenses/gcc-runtime.copyright"):
    assert os.path.isfile(os.path.join(folder, name)), name
print("imgseek.ahk with x86 and x64 DLLs and licences")
PY
"$python" tests/packages/check_ahk_offsets.py "$work/ahk/imgseek/imgseek.ahk" tests/windows/struct_layout.h

echo "packages: all passed"
