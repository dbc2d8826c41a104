#!/usr/bin/env bash
# A batch job that loses its terminal (SIGHUP: the terminal closed, the
# connection dropped) ends as on SIGTERM: the writer running stops with
# r(1), the file it was to replace keeps its bytes, no temporary file is
# left beside it, and the session's private temporary folder (here holding
# a preserve copy) is removed. In korva and korva-gui. A job started with
# SIGHUP ignored (nohup) runs on to its end.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen
mkdir tmpd job
export KORVATMP="$work/tmpd"
# The job runs in a folder of its own (the settings file, written beside
# and renamed too, stays outside it).
cd job
no_temp() { ! ls -A | grep -q '^\.korva-'; }
# A source of 4 GiB (sparse: it costs no disk); the copy is stopped long
# before its end, and a file-size limit bounds one that is not.
truncate -s 4G big.src
cat > job.do <<'DO'
set obs 1000
generate x = _n
preserve
display "started"
capture noisily copy big.src target.txt, replace
display "rc=" _rc
DO

progs="korva"
[ -x "$gui" ] && progs="korva gui"
for prog in $progs; do
  exe=$korva
  [ "$prog" = gui ] && exe=$gui
  for sig in TERM HUP; do
    what="$prog, SIG$sig"
    rm -f target.txt job.log .korva-*
    printf 'the old file, whole\n' > target.txt
    (trap '' XFSZ; ulimit -f 2097152; exec "$exe" -q -b do job.do < /dev/null > batch.out 2>&1) &
    pid=$!
    # The log is made beside its name and renamed too: the copy's temporary
    # file is the one that shows after the log says "started".
    for _ in $(seq 3000); do grep -qx started job.log 2> /dev/null && ls -A | grep -q '^\.korva-' && break; kill -0 "$pid" 2> /dev/null || break; sleep 0.01; done
    check "$what: stopped while it writes" bash -c 'ls -A | grep -q "^\.korva-"'
    check "$what: the private folder holds the preserve copy" test -n "$(find ../tmpd -type f)"
    kill "-$sig" "$pid" 2> /dev/null
    ended=0
    for _ in $(seq 300); do kill -0 "$pid" 2> /dev/null || { ended=1; break; }; sleep 0.1; done
    [ "$ended" = 1 ] || kill -KILL "$pid"
    { wait "$pid"; } 2> /dev/null
    check "$what: ends" test "$ended" = 1
    check "$what: r(1)" grep -qx "rc=1" job.log
    check "$what: the old file kept" test "$(cat target.txt)" = "the old file, whole"
    check "$what: no temporary file" no_temp
    check "$what: the private temporary folder removed" test -z "$(ls -A ../tmpd)"
    [ "$fail" = 0 ] || { echo "-- $what: the log's end, and what the program said:"; tail -n 6 job.log; cat batch.out; }
    rm -rf ../tmpd/* ../tmpd/.[!.]* 2> /dev/null
  done
  # Under nohup the hang-up is ignored: the job runs to its end.
  printf 'display "started"\nsleep 1500\ndisplay "the job ended"\n' > nohup_job.do
  rm -f nohup_job.log
  (trap '' HUP; exec "$exe" -q -b do nohup_job.do < /dev/null > batch.out 2>&1) &
  pid=$!
  for _ in $(seq 300); do grep -q '^started' nohup_job.log 2> /dev/null && break; sleep 0.05; done
  kill -HUP "$pid" 2> /dev/null
  timeout -s KILL 60 tail --pid="$pid" -f /dev/null
  { wait "$pid"; } 2> /dev/null
  check "$prog, SIGHUP ignored: the job ran to its end" grep -qx "the job ended" nohup_job.log
done
exit $fail
