#!/usr/bin/env bash
# The per-input limit of run_fuzzers.sh, shown on a stand-in target whose
# limit is 2 seconds: an input that stands still for 6 seconds of wall time
# without using the processor (as on a machine that stalls it), while
# another thread of the process uses the processor, passes; an input that
# uses 6 seconds of processor time fails as a timeout, reported in the
# target's log although the input had pointed its standard error
# elsewhere, with the input written to the target's artifacts.
#   tests/fuzz/limits/input_limit_test.sh FUZZ_BUILD_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
probe=$(cd "$1" && pwd)/fuzz-probe/fuzz_limit_probe
[ -x "$probe" ] || { echo "no $probe"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/korva-fuzz-limit.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/build/fuzz"
ln -s "$probe" "$tmp/build/fuzz/fuzz_limit_probe"
export TMPDIR=$tmp
failed=0

out=$(FUZZ_PROBE=sleep:6 "$here/../run_fuzzers.sh" "$tmp/build" 1 2>&1)
rc=$?
if [ $rc != 0 ]; then
  echo "an input that waited 6 s without the processor failed the run:"
  echo "$out"
  failed=1
fi

out=$(FUZZ_PROBE=spin:6 "$here/../run_fuzzers.sh" "$tmp/build" 1 2>&1)
rc=$?
work=$(printf '%s\n' "$out" | sed -n 's/.*log and crash input in \(.*\)$/\1/p' | head -n 1)
if [ $rc = 0 ]; then
  echo "an input that used 6 s of processor time passed:"
  echo "$out"
  failed=1
elif ! printf '%s\n' "$out" | grep -q 'timeout after 2 seconds of processor time'; then
  echo "the run failed, but not with the processor-time timeout:"
  echo "$out"
  failed=1
elif [ -z "$work" ] || ! ls "$work"/artifacts/timeout-* >/dev/null 2>&1; then
  echo "the slow input was not written to the artifacts:"
  echo "$out"
  failed=1
fi
[ $failed = 0 ] && echo "per-input limit: a stall passes, processor time fails"
exit $failed
