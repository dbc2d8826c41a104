#!/usr/bin/env bash
# A dd_include of a file without end. What is no regular file is refused
# at once ("not a regular file", r(601)): a link to /dev/zero, a FIFO fed
# without end and a FIFO that sends a little and stalls, which would hold
# the copy until Break. A regular file of zero bytes without a line end
# stops at the line bound ("input too long", r(1000)); endless lines stop
# at the first failed write of the output (r(693)). Each time the data and
# the session stay.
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
refused() {  # refused LABEL: the run's screen says the file was refused
  check "$1: not a regular file" has "tag dd_include: not a regular file: zero.txt" screen.txt
  check "$1: r(601)" has "rc=601" screen.txt
  check "$1: data kept" sig_same screen.txt
  check "$1: session goes on" has "still here" screen.txt
}

# /dev/zero.
ln -s /dev/zero zero.txt
timeout 60 "$korva" -q < job.do > screen.txt 2>&1
refused "zero"

# A FIFO sending lines without end.
rm zero.txt
mkfifo zero.txt
(yes 'an endless line of the include' > zero.txt 2> /dev/null) &
writer=$!
timeout 60 "$korva" -q < job.do > screen.txt 2>&1
kill "$writer" 2> /dev/null; wait "$writer" 2> /dev/null
refused "endless FIFO"

# A FIFO that sends a little and then stalls: refused without waiting.
rm -f zero.txt out.txt
mkfifo zero.txt
{ printf 'a line\n'; sleep 30; } > zero.txt &
writer=$!
start=$SECONDS
timeout 60 "$korva" -q < job.do > screen.txt 2>&1
check "stalled FIFO: no wait ($((SECONDS - start)) s)" test $((SECONDS - start)) -lt 20
kill "$writer" 2> /dev/null; wait "$writer" 2> /dev/null
refused "stalled FIFO"

# A regular file of zero bytes: one line without end.
rm zero.txt
truncate -s 1T zero.txt
timeout 60 "$korva" -q < job.do > screen.txt 2>&1
check "zero bytes: input too long" has "input too long" screen.txt
check "zero bytes: r(1000)" has "rc=1000" screen.txt
check "zero bytes: data kept" sig_same screen.txt
check "zero bytes: session goes on" has "still here" screen.txt
check "zero bytes: output bounded" test "$(stat -c %s out.txt)" -lt 10000000

# Lines without end in a regular file, the output limited (writes past
# 2 MiB fail, the signal ignored, as on a full disk).
rm zero.txt
yes 'an endless line of the include' | head -c 64M > zero.txt
(trap '' XFSZ; ulimit -f 2048; exec timeout 60 "$korva" -q < job.do > screen.txt 2>&1)
check "full: r(693)" has "rc=693" screen.txt
check "full: data kept" sig_same screen.txt
check "full: session goes on" has "still here" screen.txt
exit $fail
