#!/usr/bin/env bash
# Writers under a file-size limit (ulimit -f) that the shell leaves with
# its default action, which ends a process at the first write past the
# limit (SIGXFSZ, status 153): korva and korva-gui, typed at through a pipe
# and in batch mode, ignore the signal, so the write fails and is reported
# as on a full disk. For each writer and limit: the session goes on, the
# code is the full disk's, the file it was to replace keeps its bytes and
# no temporary file is left (in the folder, which is also the temporary
# folder). A log that passes the limit stops with its report; a batch log
# that does is reported once and the run's status is 1.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen

# 8 MB of data: 500,000 observations of two floats and a double.
cat > make.do <<'DO'
set obs 500000
gen x = mod(_n * 37, 1001)
gen y = mod(_n * 91, 997)
gen double z = _n / 7
DO
head -c 3000000 /dev/urandom > big.bin
# A first session makes the settings file, which the listings then hold.
echo 'display 1' | "$korva" -q > /dev/null 2>&1

# What the folder holds besides the run's own files.
listing() { ls -A | grep -vxE 'out\.txt|err\.txt|job\.do|job\.log|f\.log|before\.bin' | sort; }

# run_job PROG LIMIT: runs job.do under the limit; its Results in out.txt
# (the batch log's copy for a batch run), its status in $rc. Standard output
# goes through a pipe, which no file-size limit applies to.
run_job() {
  local prog=$1 limit=$2 exe=$korva
  case $prog in gui*) exe=$gui ;; esac
  rm -f out.txt err.txt job.log
  case $prog in
    *-b)
      (ulimit -f "$limit"; exec timeout 120 "$exe" -q -b do job.do < /dev/null > err.txt 2>&1)
      rc=$?
      cp job.log out.txt 2> /dev/null ;;
    *)
      (ulimit -f "$limit"; exec timeout 120 "$exe" -q < job.do 2> err.txt) | cat > out.txt
      rc=${PIPESTATUS[0]} ;;
  esac
}

# writer_case PROG LIMIT LABEL COMMANDS FILE CODE MESSAGE: COMMANDS write
# FILE (replacing its old bytes), or nothing that stays when FILE is "-".
writer_case() {
  local prog=$1 limit=$2 label=$3 cmds=$4 file=$5 code=$6 msg=$7 what="$1, ulimit -f $2, $3"
  [ "$file" != - ] && head -c 5000 /dev/urandom > "$file" && cp "$file" before.bin
  local before
  before=$(listing)
  { cat make.do; printf '%s\n' "$cmds"; echo 'display "rc " _rc'; echo 'display "the session goes on"'; } > job.do
  run_job "$prog" "$limit"
  check "$what: status 0 (got $rc)" test "$rc" -eq 0
  check "$what: message" grep -qF -- "$msg" out.txt
  check "$what: r($code)" grep -qx "rc $code" out.txt
  check "$what: the session goes on" grep -qx "the session goes on" out.txt
  [ "$file" != - ] && check "$what: old file kept" cmp -s "$file" before.bin
  check "$what: no temporary file" test "$(listing)" = "$before"
}

progs=("korva" "korva -b")
if [ -x "$gui" ]; then progs+=("gui" "gui -b"); else echo "skipping korva-gui: $gui not built"; fi
for prog in "${progs[@]}"; do
  for limit in 16 2000; do
    writer_case "$prog" "$limit" save "capture noisily save f.dta, replace" f.dta 693 "I/O error writing .dta file"
    writer_case "$prog" "$limit" outsheet "capture noisily outsheet using f.out, replace" f.out 699 "insufficient disk space"
    writer_case "$prog" "$limit" copy "capture noisily copy big.bin f.cp, replace" f.cp 699 "insufficient disk space"
    writer_case "$prog" "$limit" xmlsave "capture noisily xmlsave f.xml, replace" f.xml 693 "I/O error on write"
    writer_case "$prog" "$limit" "graph7 (temporary drawing)" "capture noisily graph7 y x" - 699 "insufficient disk space"
    writer_case "$prog" "$limit" "serset create (temporary file)" "capture noisily serset create x y" - 699 \
      "insufficient disk space"
  done
done

# A log past the limit: it stops with its report at the next prompt, holds
# what came before and the session goes on.
for prog in korva gui; do
  [ "$prog" = gui ] && [ ! -x "$gui" ] && continue
  for limit in 16 2000; do
    what="$prog, ulimit -f $limit, log using"
    printf 'log using f.log, replace text\nforvalues i = 1/50000 {\n  display "line `i'"'"' of the log, long enough to fill it"\n}\ndisplay "the session goes on"\n' > job.do
    run_job "$prog" "$limit"
    check "$what: status 0 (got $rc)" test "$rc" -eq 0
    check "$what: report" grep -q "error writing to log file .*f.log; log stopped" out.txt
    check "$what: the session goes on" grep -qx "the session goes on" out.txt
    check "$what: the log holds the beginning" grep -qx "line 1 of the log, long enough to fill it" f.log
    check "$what: the log stops at the limit" test "$(stat -c %s f.log)" -le $((limit * 1024))
    rm -f f.log
  done
done

# A batch log past the limit: one report on standard error, status 1, and
# the job runs to its end (it leaves a small file of its own at the end).
for prog in korva gui; do
  [ "$prog" = gui ] && [ ! -x "$gui" ] && continue
  exe=$korva
  [ "$prog" = gui ] && exe=$gui
  for limit in 16 2000; do
    what="$prog -b, ulimit -f $limit, the batch log"
    rm -f job.log end.txt
    printf 'forvalues i = 1/50000 {\n  display "line `i'"'"' of the log, long enough to fill it"\n}\nfile open h using end.txt, write replace\nfile write h "ended" _n\nfile close h\n' > job.do
    (ulimit -f "$limit"; exec timeout 120 "$exe" -q -b do job.do < /dev/null > out.txt 2> err.txt)
    rc=$?
    check "$what: status 1 (got $rc)" test "$rc" -eq 1
    check "$what: one report" test "$(grep -c 'error writing to batch log job.log: File too large; log stopped' err.txt)" -eq 1
    check "$what: the job ran to its end" grep -q "^ended" end.txt
    check "$what: the log stops at the limit" test "$(stat -c %s job.log)" -le $((limit * 1024))
  done
done
exit $fail
