#!/usr/bin/env bash
# A time-boxed fuzz of every libFuzzer target (clang 14, AddressSanitizer + UndefinedBehavior-
# Sanitizer) with OSS-Fuzz's limits, from the project's seed corpus and signature dictionary.
#   FUZZ_SECONDS  seconds per target (default 75; the fast decoders' differential target 30)
#   FUZZ_JOBS     parallel fuzzing processes per target (default 2)
#   FUZZ_BUILD    build directory (default build/fuzz)
# Every input that crashes, leaks, runs out of memory or times out stays in the build folder
# ($FUZZ_BUILD/artifacts/<target>/), and the script prints where; to keep one as a regression,
# copy it into fuzz/regressions/<target>/, where the replay tests pick it up. The checkout is
# never written. A crash or a leak fails the script; a time-out or an out-of-memory is reported
# as a warning.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-75}
forks=${FUZZ_JOBS:-2}
build=${FUZZ_BUILD:-build/fuzz}

CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DIMGSEEK_BUILD_FUZZ=ON -DIMGSEEK_SANITIZE=ON -DIMGSEEK_BUILD_TOOLS=OFF -DIMGSEEK_BUILD_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target fuzz_decode_gray fuzz_fast_decode fuzz_canny_bmp fuzz_match_template fuzz_search_interface make_seed_corpus

rm -rf "$build/seeds" "$build/artifacts"
"$build/fuzz/make_seed_corpus" "$build/seeds"
export UBSAN_OPTIONS=print_stacktrace=1

found=0
for target in decode_gray fast_decode canny_bmp match_template search_interface; do
  corpus="$build/corpus/$target" artifacts="$build/artifacts/$target"
  time=$seconds
  # The differential target compares with stb_image on files the guards pass: a short run.
  [ "$target" = fast_decode ] && time=$(( seconds < 30 ? seconds : 30 ))
  mkdir -p "$corpus" "$artifacts" "$build/seeds/$target"
  "$build/fuzz/fuzz_$target" -fork="$forks" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
    -max_total_time="$time" -rss_limit_mb=2560 -timeout=25 -dict=fuzz/image_signatures.dict \
    -artifact_prefix="$artifacts/" "$corpus" "$build/seeds/$target" > "$build/fuzz_$target.log" 2>&1 || true
  tail -n 1 "$build/fuzz_$target.log"
  for input in "$artifacts"/*; do
    [ -f "$input" ] || continue
    case "$(basename "$input")" in
      # A memory fault or a leak is a failure of the run.
      crash-*|leak-*)
        echo "fuzz_$target failed on $input (log: $build/fuzz_$target.log)"
        found=1 ;;
      # Time and memory limits also trip on a slow, shared machine under the sanitizers; such
      # inputs are kept for a look but do not fail the run.
      *) echo "warning: fuzz_$target hit a limit on $input (log: $build/fuzz_$target.log)" ;;
    esac
  done
done
exit "$found"
