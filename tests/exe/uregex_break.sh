#!/usr/bin/env bash
# The ustrregex functions (ICU's matcher) heed Break: Ctrl-C at the terminal
# while a Kavu statement matches a pattern that backtracks on each of 1,000
# texts (each search stops at the matcher's budget of steps, so the whole
# statement would take minutes) ends the statement with the Break line and
# r(1) at once, and the session goes on. The same from a batch run's SIGINT
# during generate.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

cat > pty_uregex.py <<'PY'
import os, sys, time
from pty_session import Session

korva = sys.argv[1]
s = Session(korva)
ok = s.read_until(lambda out: b". " in out, 20.0)
s.type('kavu: x = ustrregexm(J(1000, 1, 40*"a" + "!"), "^(a+)+$")\r')
ok = ok and s.read_until(lambda out: b"^(a+)+$" in out, 20.0)
# The statement has begun matching; then Ctrl-C.
s.read_until(None, 1.0)
s.type(b"\x03")
sent = time.time()
ended = s.read_until(lambda out: b"r(1);" in out, 60.0)
took = time.time() - sent
s.type('display "after " ustrregexm("aaa", "^(a+)+$")\r')
ok = ok and ended and s.read_until(lambda out: b"after 1" in out, 20.0)
s.type(b"exit, clear\r")
s.read_until(None, 0.5)
sys.stdout.write(s.out.decode("utf-8", "replace"))
sys.stdout.write("\nseconds after Ctrl-C: %.1f\n" % took)
sys.exit(0 if ok and took < 15 else 1)
PY
PYTHONPATH="$lib" timeout 150 python3 pty_uregex.py "$korva" > pty.out 2>&1
rc=$?
sed -e 's/\x1b\[[0-9;]*[A-Za-z]//g' -e 's/\r//g' pty.out > pty.txt
check "terminal Ctrl-C in ustrregexm: ended within 15 s, session goes on (got $rc)" test "$rc" -eq 0
check "terminal Ctrl-C in ustrregexm: Break banner" grep -qE -- "(--|──)Break(--|──)" pty.txt
check "terminal Ctrl-C in ustrregexm: r(1)" grep -qx "r(1);" pty.txt
[ "$fail" -ne 0 ] && tail -20 pty.txt

# Batch mode: SIGINT during generate over texts on which each search runs
# to the budget.
cat > job.do <<'DO'
set obs 500
generate str50 s = 27*"a" + "!"
display "started"
capture noisily generate m = ustrregexra(s, "^([a-z]+ ?)+$", "x") != s
display "rc " _rc
DO
"$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
pid=$!
for _ in $(seq 300); do grep -q '^started' job.log 2>/dev/null && break; sleep 0.1; done
sleep 1
kill -INT "$pid"
ended=0
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
if [ "$ended" -eq 0 ]; then
  echo "FAILED: batch SIGINT in ustrregexra: the run did not end within 15 s"; fail=1
  kill -KILL "$pid"
fi
wait "$pid"
check "batch SIGINT in ustrregexra: r(1)" grep -qx "rc 1" job.log
exit $fail
