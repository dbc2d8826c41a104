#!/usr/bin/env bash
# Break during haver describe of a database of 100,000 series, as a table
# and with detail: the listing stops with r(1) long before its end, and the
# do-file's Break ends the run.
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/common.sh" "$1"
export LC_ALL=C.UTF-8 KORVA_TEST=1

stub="$(dirname "$korva")/test_plugins/libhaverstub.so"
[ -e "$stub" ] || { echo "skipped: $stub not built"; exit 77; }
ln -s "$stub" libhaverstub.so
# The stand-in's names database: one series a line (its search for the
# previous name makes the listing slow enough to be broken).
seq -f "S%g" 1 100000 > namesbig

for opt in "" ", detail"; do
  printf 'set haverdll "./libhaverstub.so"\ndisplay "started"\nhaver describe namesbig%s\n' "$opt" > job.do
  break_batch_job 1 30
  check "Break ended the listing$opt" test "$break_ended" = 1
  check "the listing$opt gave r(1)" grep -qx 'r(1);' job.log
  rows=$(grep -c '^S[0-9]' job.log)
  check "the listing$opt stopped early ($rows rows)" test "$rows" -lt 100000
done

exit $fail
