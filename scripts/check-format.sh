#!/usr/bin/env bash
# Checks that the project's own C and C++ sources are formatted as .clang-format says, with
# Debian 12's clang-format 14 (another version formats some constructs differently). Prints the
# files that would change and exits non-zero if any would; changes nothing.
#   scripts/check-format.sh            check
#   scripts/check-format.sh --fix      format those files in place
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null || { echo "check-format.sh: $format not found (scripts/install-deps.sh test)" >&2; exit 2; }

# The tracked sources of our own folders. Nothing there is generated or third-party: stb_image
# and stb_image_write come from Debian's libstb-dev and are only included.
mapfile -t files < <(git ls-files -- \
  'src/*.c' 'src/*.cpp' 'src/*.h' 'include/*.h' 'tests/*.c' 'tests/*.cpp' 'tests/*.h' \
  'bench/*.c' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.c' 'fuzz/*.cpp' 'fuzz/*.h' \
  'tools/*.c' 'tools/*.cpp' 'tools/*.h' 'bindings/*.c' 'bindings/*.cpp' 'bindings/*.h')

if [ "${1:-}" = --fix ]; then
  "$format" -i "${files[@]}"
  exit 0
fi

# One run over every file; each finding begins "path:line:column: error:".
rc=0
report=$("$format" --dry-run --Werror "${files[@]}" 2>&1) || rc=$?
if [ "$rc" -ne 0 ]; then
  echo "Not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
  unformatted=$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error:.*/\1/p' | sort -u)
  if [ -n "$unformatted" ]; then printf '  %s\n' $unformatted >&2; else printf '%s\n' "$report" >&2; fi
  exit 1
fi
echo "clang-format: ${#files[@]} files formatted"
