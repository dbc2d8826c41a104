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
echo "== tests (plain build)"
ctest --test-dir "$here/build" --output-on-failure -j "$jobs" || status=1
echo "== tests (sanitizer build)"
ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs" || status=1
echo "== fuzzing (clang build)"
if CC=clang CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -G Ninja -DKORVA_FUZZ=ON >/dev/null &&
   cmake --build "$here/build-fuzz" --target korva_fuzz --parallel "$jobs"; then
  "$here/tests/fuzz/run_fuzzers.sh" "$here/build-fuzz" 20 || status=1
else
  status=1
fi
exit $status
