#!/usr/bin/env bash
# The first command for a new user: installs what is missing (Debian 12), builds the library
# and the command-line tool, and runs the main job on the bundled samples: where does the icon
# occur in the desktop picture, and what are the picture's edges.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
echo "Building the library and the tool in build/demo ..."
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=Release \
  -DIMGSEEK_BUILD_TESTS=OFF -DIMGSEEK_BUILD_BENCH=OFF -DIMGSEEK_BUILD_TOOLS=ON >/dev/null
cmake --build build/demo -j "$(nproc)" --target imgseek_cli >/dev/null

tool=build/demo/tools/imgseek
out=$PWD/out
mkdir -p "$out"

echo
echo "Where does samples/icon.png occur in samples/desktop.png?"
echo "(x,y,score per match, best first; x,y is the icon's top-left corner; a copy scores 1.0000)"
echo
echo "\$ imgseek match samples/desktop.png samples/icon.png --threshold 0.8 --annotate out/matches.png"
"$tool" match samples/desktop.png samples/icon.png --threshold 0.8 --annotate "$out/matches.png"
echo
echo "Colour: four \"OK\" buttons whose grey pictures are alike; grey correlation finds all four,"
echo "colour only the two yellow-on-blue ones at 1.0000."
echo
echo "\$ imgseek match samples/buttons.png samples/button.png --threshold 0.5"
"$tool" match samples/buttons.png samples/button.png --threshold 0.5
echo "\$ imgseek match samples/buttons.png samples/button.png --threshold 0.5 --color --annotate out/colour.png"
"$tool" match samples/buttons.png samples/button.png --threshold 0.5 --color --annotate "$out/colour.png"
echo
echo "HiDPI: the icon captured at 100 % searched on the desktop as a 150 % screen shows it."
echo
echo "\$ imgseek match samples/desktop-150.png samples/icon.png --threshold 0.8 --scales 1,1.25,1.5 --format json --annotate out/hidpi.png"
"$tool" match samples/desktop-150.png samples/icon.png --threshold 0.8 --scales 1,1.25,1.5 --format json \
  --annotate "$out/hidpi.png"
echo
echo "\$ imgseek edges samples/desktop.png -o out/edges.bmp"
"$tool" edges samples/desktop.png -o "$out/edges.bmp"
"$tool" edges samples/desktop.png --png -o "$out/edges.png"

cat <<MSG

Written:
  $out/matches.png   the desktop with each match framed and labelled "rank score"
  $out/colour.png    the buttons, the colour search's matches framed
  $out/hidpi.png     the 150 % desktop, the icon found at scale 1.5
  $out/edges.bmp     the Canny edge map as the library returns it (8-bit grey BMP)
  $out/edges.png     the same pixels as PNG
The tool:    $PWD/$tool --help
The library: $PWD/build/demo/src/libimgseek.so.1
Python:      PYTHONPATH=bindings/python python3 -c 'import imgseek; print(imgseek.locate("samples/icon.png", "samples/desktop.png"))'
MSG
