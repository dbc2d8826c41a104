#!/usr/bin/env bash
# Break while a PDF export writes its document (the last phase, in which
# the library compresses seconds' worth of page streams), from a graph file
# and from the Graph window: the export ends with r(1) and no report, the
# old file of the target's name keeps its bytes and no temporary file is
# left. The Break is sent once the document's temporary file has appeared
# beside the target, which is made when the writing begins. Left out under
# the sanitizer build, which would take many minutes.
source "$(dirname "$0")/lib/common.sh" "$1"
if under_sanitizer; then
  echo "skipped under the sanitizer build"
  exit 77
fi

# A graph file of 5,000,000 markers: the commands of a small graph7
# drawing with the markers put before its end command.
small_graph
python3 - <<'PY'
import struct
b = open("small.gph", "rb").read()
assert b[-1] == 15, "the graph does not end with its end command"
block = bytearray()
for i in range(100000):
    block += bytes([52]) + struct.pack("<hh", 1000 + (i * 7) % 30000, 1000 + (i * 13) % 19000)
open("big.gph", "wb").write(b[:-1] + bytes(block) * 50 + b[-1:])
PY
mkdir out
temp_file() { ls -A out | grep -q '^\.korva-'; }

# break_case LABEL FIRST EXPORT: FIRST the commands before the export (or
# none), EXPORT the export command
break_case() {
  local label=$1 pre=$2 export=$3
  printf 'the old file\n' > out/old.pdf
  local sum
  sum=$(cksum < out/old.pdf)
  { printf '%s\n' "$pre"; echo 'display "started"'
    echo "capture noisily $export"; echo 'display "rc=" _rc'; } > job.do
  "$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
  local pid=$! waited=0
  # The replay comes first; the writing begins with the temporary file.
  while ! temp_file && kill -0 "$pid" 2> /dev/null && [ $waited -lt 6000 ]; do
    sleep 0.05
    waited=$((waited + 1))
  done
  check "$label: the writing began" temp_file
  local t0=$SECONDS
  kill -INT "$pid"
  wait "$pid"
  check "$label: Break answered within 10 seconds" test $((SECONDS - t0)) -le 10
  check "$label: Break gives r(1)" grep -qx "rc=1" job.log
  check "$label: no report" bash -c '! grep -q "written in" job.log'
  check "$label: the old file keeps its bytes" test "$(cksum < out/old.pdf)" = "$sum"
  check "$label: no temporary file left" bash -c '! ls -A out | grep -q "^\.korva-"'
}
break_case "graph file" "" "translate big.gph out/old.pdf, replace"
break_case "Graph window" $'set obs 5000000\ngen x = mod(_n * 7, 30000)\ngen y = mod(_n * 13, 19000)\ngraph7 y x' \
  "translate @Graph out/old.pdf, replace"
exit $fail
