#!/usr/bin/env bash
# A FIFO named where a file is wanted: confirm file, graph use, import
# excel, use, copy and checksum refuse it at once, without waiting for a
# writer, with "file NAME is not a regular file" and r(601), and the
# session goes on. Each case runs in a session of its own under a time
# bound, so a command that waits again fails here instead of hanging.
source "$(dirname "$0")/lib/common.sh" "$1"
has() { grep -aqF -- "$1" "$2"; }
for f in ff.txt fg.gph fx.xlsx fu.dta fc.txt fs.txt; do mkfifo "$f"; done
printf 'some text\n' > plain.txt
while IFS='|' read -r label cmd what rc; do
  printf 'capture noisily %s\ndisplay "rc=" _rc\ndisplay "still here"\n' "$cmd" > job.do
  timeout -s KILL 20 "$korva" -q < job.do > out.txt 2>&1
  status=$?
  check "$label: ends in time (status $status)" test $status -ne 137
  check "$label: says so" has "$what" out.txt
  check "$label: r($rc)" has "rc=$rc" out.txt
  check "$label: session goes on" has "still here" out.txt
done <<'CASES'
confirm file|confirm file ff.txt|file ff.txt is not a regular file|601
confirm file, quoted|confirm file "ff.txt"|file ff.txt is not a regular file|601
graph use|graph use fg.gph|file fg.gph is not a regular file|601
import excel|import excel fx.xlsx, clear|file fx.xlsx is not a regular file|601
use|use fu.dta, clear|file fu.dta is not a regular file|601
use without the ending|use fu, clear|file fu.dta is not a regular file|601
copy|copy fc.txt copy_out.txt|file fc.txt is not a regular file|601
checksum|checksum fs.txt|file fs.txt is not a regular file|601
confirm file of a regular file|confirm file plain.txt|rc=0|0
copy of a regular file|copy plain.txt copied.txt|rc=0|0
checksum of a missing file|checksum nothere.txt|file nothere.txt not found|601
CASES
check "copy of a FIFO: no target made" test ! -e copy_out.txt
check "copy of a regular file: copied" cmp plain.txt copied.txt
exit $fail
