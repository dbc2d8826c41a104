#!/usr/bin/env bash
# Builds Korva twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite in both, then
# builds the fuzz targets with clang and runs them for 20 seconds each
# (longer for the dataset reader and the macro expander).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
jobs=$(nproc)
"$here/scripts/setup.sh" "$here/build"
"$here/scripts/setup.sh" "$here/build-asan" -DKORVA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
# What the two builds take, for a run that fails on a full disk.
du -sh "$here/build" "$here/build-asan" 2>/dev/null || true
df -h "$here" 2>/dev/null || true
summary=""
# Runs one build's tests; a failure is named again in the summary at the
# end, so that the last lines of a long run say what failed.
run_tests() {
  echo "== tests ($1 build)"
  if ! ctest --test-dir "$2" --output-on-failure -j "$jobs"; then
    status=1
    summary="$summary
$1 build, failed tests:
$(sed 's/^/  /' "$2/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
$(failed_output "$2")
$(failed_again "$2")"
  fi
}
# The failed tests run once more, alone, to tell a fault from a test that
# failed only beside the others; the build's outcome stays a failure.
failed_again() {
  local n
  n=$(wc -l < "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null || echo 0)
  [ "$n" -gt 0 ] && [ "$n" -le 5 ] || return 0
  echo "  run again alone:"
  ctest --test-dir "$1" --rerun-failed --timeout 900 2>&1 | grep -E '^ *[0-9]+/[0-9]+ Test +#' | sed 's/^ */    /'
}
# The last lines of what the first few failed tests printed, from CTest's
# log, so that a failure seen only in the summary can still be read.
failed_output() {
  local log="$1/Testing/Temporary/LastTest.log" name
  [ -r "$log" ] || return 0
  cut -d: -f2- "$1/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | head -n 5 |
  while IFS= read -r name; do
    echo "  -- $name, the end of its output:"
    awk -v t="$name" '
      $0 ~ /^[0-9]+\/[0-9]+ Testing: / { sub(/^[0-9]+\/[0-9]+ Testing: /, ""); on = ($0 == t); out = 0; next }
      on && /^Output:$/ { out = 1; getline; next }
      on && /^<end of output>$/ { out = 0; next }
      on && out { print }' "$log" | tail -n 30 | sed 's/^/     /'
  done
}
run_tests plain "$here/build"
run_tests sanitizer "$here/build-asan"
echo "== fuzzing (clang build)"
if CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DKORVA_FUZZ=ON >/dev/null &&
   cmake --build "$here/build-fuzz" --target korva_fuzz --parallel "$jobs"; then
  "$here/tests/fuzz/run_fuzzers.sh" "$here/build-fuzz" 20 || { status=1; summary="$summary
fuzzing: a target failed (above)"; }
  # The fuzz runner's own test: its per-input limit.
  ctest --test-dir "$here/build-fuzz" -R '^fuzz/' --output-on-failure || { status=1; summary="$summary
fuzzing: the fuzz runner's test failed (above)"; }
else
  status=1
  summary="$summary
fuzzing: the clang build failed (above)"
fi
echo "== summary"
if [ $status = 0 ]; then
  echo "every test passed in both builds, and every fuzz target ran clean"
else
  echo "${summary#?}"
  df -h "$here" 2>/dev/null | tail -n 1 || true
fi
exit $status
