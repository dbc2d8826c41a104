#!/usr/bin/env bash
# A dd_include of a file without end: a link to /dev/zero stops at the line
# bound ("input too long", r(1000)); endless lines from a FIFO stop at the
# first failed write of the output (r(693)); a FIFO that stalls gives way to
# Break (r(1)). Each time the data and the session stay.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
has() { grep -aqF -- "$1" "$2"; }
printf 'Title\n<<dd_include: zero.txt>>\nafter\n' > doc.txt
job() {  # the do-file around one run of the document
  printf 'clear\nset obs 2\ngen x = _n\n_datasignature\nlog using out.txt, text replace\n'
  printf 'display "started"\ncapture noisily _dyntext doc.txt\ndisplay "rc=" _rc\nlog close\n_datasignature\ndisplay "still here"\n'
}
job > job.do
sig_same() { test "$(grep -a -c '2:1(65865):1466932017:1212045118' "$1")" = 2; }

# /dev/zero: one line without end.
ln -s /dev/zero zero.txt
timeout 60 "$korva" -q < job.do > screen.txt 2>&1
check "zero: input too long" has "input too long" screen.txt
check "zero: r(1000)" has "rc=1000" screen.txt
check "zero: data kept" sig_same screen.txt
check "zero: session goes on" has "still here" screen.txt
check "zero: output bounded" test "$(stat -c %s out.txt)" -lt 10000000

# A FIFO sending lines without end, the output limited (writes past 2 MiB
# fail, the signal ignored, as on a full disk).
rm zero.txt
mkfifo zero.txt
(yes 'an endless line of the include' > zero.txt 2> /dev/null) &
writer=$!
(trap '' XFSZ; ulimit -f 2048; exec timeout 60 "$korva" -q < job.do > screen.txt 2>&1)
kill "$writer" 2> /dev/null; wait "$writer" 2> /dev/null
check "full: r(693)" has "rc=693" screen.txt
check "full: data kept" sig_same screen.txt
check "full: session goes on" has "still here" screen.txt

# A FIFO that sends a little and then stalls: Break ends the run.
rm -f zero.txt out.txt
mkfifo zero.txt
{ printf 'a line\n'; sleep 4; } > zero.txt &
writer=$!
"$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
pid=$!
for _ in $(seq 100); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.1; done
sleep 1
kill -INT "$pid"
wait "$pid"
wait "$writer"
check "Break: r(1)" grep -qx "rc=1" job.log
check "Break: data kept" sig_same job.log
check "Break: session goes on" has "still here" job.log
exit $fail
