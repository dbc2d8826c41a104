#!/usr/bin/env bash
# A dialog definition of many DEFINE lines loads in linear time (200,000
# names, each found again by a later DEFINE and by a position list, well
# within the bound that quadratic loading would take minutes to meet), and
# Break ends the loading of a longer one (r(1)) with the session going on.
source "$(dirname "$0")/lib/common.sh" "$1"
mkdir adodir
# defines FILE N: N names, each later one taking the value of an earlier.
defines() {
  awk -v n="$2" 'BEGIN {
    print "VERSION 14"
    print "DEFINE d0 7"
    for (i = 1; i < n; i++) print "DEFINE d" i " d" int(i / 2)
    print "DEFINE wide d" (n - 1)
    print "POSITION . . wide 100"
    print "DIALOG main"
    print "BEGIN"
    print "  TEXT t 10 10 d" int(n / 3) " ."
    print "END"
  }' > "adodir/$1.dlg"
}
defines many 200000
printf 'global S_ADO "BASE;%s/adodir"\n_dialog create many, debug\ndisplay "rc=" _rc\n' "$work" > job.do
start=$SECONDS
timeout -s KILL 120 "$korva" -q < job.do > out.txt 2>&1
took=$((SECONDS - start))
check "200,000 DEFINE lines load within 40 s (took $took s)" test "$took" -lt 40
check "each name stands for the value of the one it names" grep -q "position: 40000 40000 7 100" out.txt
check "a control's position reads a name too" grep -q "position:    10 10 7 40000" out.txt
check "the load succeeds" grep -qx "rc=0" out.txt

defines endless 3000000
printf 'global S_ADO "BASE;%s/adodir"\ndisplay "started"\ncapture noisily _dialog create endless\ndisplay "rc=" _rc\ndisplay "still here"\n' \
  "$work" > job.do
break_batch_job
check "Break: the run ends" test "$break_ended" = 1
check "Break: r(1)" grep -qx "rc=1" job.log
check "Break: session goes on" grep -qx "still here" job.log
exit $fail
