#!/usr/bin/env bash
# Reads imgseek.dll's tables with the mingw binutils of its architecture: exactly the
# exports, undecorated, with ordinals 1-10 bound to the functions (the stdcall symbols _Name@N
# on 32-bit x86, the plain ones on x64); imports from KERNEL32 and msvcrt alone; and every
# return of each export keeps the convention (32-bit: removes its argument bytes, ret $N, or a
# bare ret for the functions without arguments; x64: the caller owns the arguments, a bare ret).
#   tests/windows/check_dll_tables.sh <imgseek.dll> [i686 | x86_64]     (default i686)
# Prints "N passed, N failed" and exits 1 on failure.
set -euo pipefail
dll=$1
arch=${2:-i686}
case "$arch" in
  i686) format=pei-i386 ;;
  x86_64) format=pei-x86-64 ;;
  *) echo "check_dll_tables.sh: unknown architecture '$arch' (i686, x86_64)" >&2; exit 2 ;;
esac
objdump=$arch-w64-mingw32-objdump
nm=$arch-w64-mingw32-nm
passed=0
failed=0
check() {  # check <description> <command...>
  local what=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "FAIL $what"; fi
}

headers=$("$objdump" -p "$dll")
symbols=$("$nm" "$dll")
check "the DLL is $format" grep -q "file format $format\$" <<<"$headers"

# ordinal:name:argument bytes, as the module-definition file binds them.
exports="1:FreeMemory:4 2:GetCannyBmp:28 3:MatchTemplateBytes:24 4:imgseek_version:0
  5:imgseek_version_string:0 6:imgseek_status_text:4 7:imgseek_search_options_init:4
  8:imgseek_edge_options_init:4 9:imgseek_search:24 10:imgseek_edges:20
  11:imgseek_source_open:12 12:imgseek_source_close:4 13:imgseek_source_search:24
  14:imgseek_source_search_many:24 15:imgseek_last_reason:0"
# The name table is sorted by byte value (upper case before lower), as the loader's binary
# search needs.
expected_names=$(for entry in $exports; do cut -d: -f2 <<<"$entry"; done | LC_ALL=C sort | tr '\n' ' ')

# Names in the export name table, in order.
names=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {on = 1; next} on && /^\t\[ *[0-9]+\] / {print $NF; next} on {exit}' <<<"$headers" | tr '\n' ' ')
check "export names are $expected_names got: $names" test "$names" = "$expected_names"
check "no decorated export name" bash -c '! grep -q "@" <<<"$1"' _ "$names"
check "export ordinals start at 1" grep -q "Export Address Table -- Ordinal Base 1" <<<"$headers"
# One address for each export, in a table with a slot for every ordinal up to the highest (the
# unused ones empty).
listed=$(wc -w <<<"$exports")
count=$(grep -c "Export RVA" <<<"$headers" || true)
check "$listed export addresses, got $count" test "$count" = "$listed"
highest=$(for entry in $exports; do cut -d: -f1 <<<"$entry"; done | sort -n | tail -1)
slots=$(awk '/^\tExport Address Table/ && NF == 4 {print $4; exit}' <<<"$headers")
check "$highest address slots, got ${slots:-none}" test "$((16#${slots:-0}))" = "$highest"

image_base=$((16#$(awk '$1 == "ImageBase" {print $2}' <<<"$headers")))
for entry in $exports; do
  IFS=: read -r ordinal name bytes <<<"$entry"
  if [ "$arch" = i686 ]; then symbol="_${name}@${bytes}"; else symbol=$name bytes=0; fi
  address=$(awk -v s="$symbol" '$3 == s && $2 == "T" {print $1}' <<<"$symbols")
  rva=$(awk -v o="$ordinal" '/Export RVA/ {gsub(/[][]/, " "); if ($3 == o) print $4}' <<<"$headers")
  check "ordinal $ordinal is $symbol" test -n "$address" -a -n "$rva" -a \
    "$((16#${address:-0} - image_base))" = "$((16#${rva:-0}))"
  # Every return in the function and in its cold part (the exception landing pad).
  code=$(for part in "$symbol" "$symbol.cold"; do
           "$objdump" -d --no-show-raw-insn --disassemble="$part" "$dll"
         done)
  rets=$(grep -E '\sret' <<<"$code" || true)
  # On x64 a body may end in a jump to the start of another function, which then returns to
  # the caller in its place (a tail call); so may a 32-bit export without arguments (there are
  # no bytes to remove), but not one that has bytes to remove.
  tail_calls=""
  if [ "$arch" = x86_64 ] || [ "$bytes" = 0 ]; then
    tail_calls=$(grep -E '\sjmp +[0-9a-f]+ <[^+>]+>$' <<<"$code" || true)
  fi
  if [ "$bytes" = 0 ]; then
    expected='\sret$' form=ret
  else
    expected=$(printf 'ret +\\$0x%x$' "$bytes") form="ret \$$bytes"
  fi
  check "$name returns with $form: $(tr '\n\t' '  ' <<<"$rets$tail_calls")" \
    bash -c 'test -n "$1$3" && { test -z "$1" || ! grep -vqE "$2" <<<"$1"; }' _ "$rets" "$expected" "$tail_calls"
done

# SSE2 is the baseline: VEX- and EVEX-encoded instructions (AVX, AVX2, AVX-512) may occur only in
# the functions of the AVX2 and AVX-512 kernels, which run only where the probe allows. An inline
# function from a header compiled into those units and picked by the linker for everyone would
# show up here.
vex_functions=$("$objdump" -d --no-show-raw-insn "$dll" | awk -F'\t' '
  /^[0-9a-f]+ <.*>:$/ { split($0, part, "<"); fn = substr(part[2], 1, length(part[2]) - 2); next }
  # Tables that the linker places in the code section (.gcc_except_table) are data: their bytes
  # may happen to read as any instruction.
  fn ~ /^\./ { next }
  NF >= 2 { split($2, op, " "); if (op[1] ~ /^v/ && op[1] != "verr" && op[1] != "verw") print fn }' | sort -u)
outside=$(grep -vE 'Avx2|Avx512' <<<"$vex_functions" | tr '\n' ' ' || true)
check "AVX instructions only in the AVX2 and AVX-512 kernels, also in: $outside" test -z "$outside"
check "the AVX2 kernels are in the DLL" test -n "$vex_functions"

imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers" | sort | tr '\n' ' ')
check "imports only KERNEL32.dll and msvcrt.dll, got: $imports" test "$imports" = "KERNEL32.dll msvcrt.dll "

echo "$passed passed, $failed failed"
test "$failed" = 0
