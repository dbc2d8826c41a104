#!/usr/bin/env bash
# Batch runs on Linux: the Results stream goes to the batch log only and
# nothing to standard output; a batch log that cannot be written any more
# (a full file system, a file that grows past its limit, a removed file)
# is reported once on standard error and the run's status is 1, even when
# the do-file succeeded. Piped input still prints.
source "$(dirname "$0")/lib/common.sh" "$1"

printf 'display "hello"\ndisplay 1+1\n' > job.do

# The whole session is in job.log: banner, the batch command, the output.
for sw in -b -e -es; do
  rm -f job.log
  "$korva" $sw do job.do < /dev/null > out.txt 2> err.txt
  rc=$?
  check "$sw: status 0 (got $rc)" test "$rc" -eq 0
  check "$sw: nothing on standard output" test ! -s out.txt
  check "$sw: nothing on standard error" test ! -s err.txt
  check "$sw: banner in the log" grep -q "Notes:" job.log
  check "$sw: the batch command in the log" grep -qx '\. do job\.do *' job.log
  check "$sw: the output in the log" bash -c 'grep -qx hello job.log && grep -qx 2 job.log'
done
# -s keeps a KMCL log instead.
"$korva" -q -s do job.do < /dev/null > out.txt 2> err.txt
rc=$?
check "-s: status 0 (got $rc)" test "$rc" -eq 0
check "-s: nothing on standard output" test ! -s out.txt
check "-s: the output in the KMCL log" grep -q "hello" job.kmcl

# Piped input keeps writing to standard output.
"$korva" -q < job.do > piped.out 2> piped.err
check "piped: the output on standard output" bash -c 'grep -qx hello piped.out && grep -qx 2 piped.out'

# A log on a full file system: one report, status 1 although the job
# succeeded. (The log is never opened through a link, so a link to
# /dev/full cannot stand for a full disk.) Needs the right to mount a
# tmpfs; where that is not permitted these cases are left out.
full="$work/full"
mkdir "$full"
if mount -t tmpfs -o size=64k tmpfs "$full" 2> /dev/null; then
  trap 'umount "$full" 2> /dev/null; rm -rf "$work"' EXIT
  printf 'display 1\nnosuchcommand\n' > "$full/bad.do"
  cp job.do "$full/"
  dd if=/dev/zero of="$full/fill" bs=4k 2> /dev/null || true
  (cd "$full" && "$korva" -q -b do job.do < /dev/null > "$work/out.txt" 2> "$work/err.txt")
  rc=$?
  check "full: status 1 (got $rc)" test "$rc" -eq 1
  check "full: nothing on standard output" test ! -s out.txt
  check "full: one report" test "$(grep -c 'error writing to batch log job.log' err.txt)" -eq 1
  check "full: the reason" grep -q "No space left on device" err.txt
  # A failing job with a full log: still status 1, still one report.
  (cd "$full" && "$korva" -q -b do bad.do < /dev/null > "$work/out.txt" 2> "$work/err.txt")
  rc=$?
  check "failing and full: status 1 (got $rc)" test "$rc" -eq 1
  check "failing and full: one report" test "$(grep -c 'error writing to batch log' err.txt)" -eq 1
  umount "$full"
fi

# A log that may grow to 4 KiB only (the file system fills during the run):
# the output before the limit stays, the report comes once, status 1.
printf 'forvalues i = 1/200 {\n  display "line `i'"'"' of the output"\n}\ndisplay "done"\n' > big.do
(trap '' XFSZ; ulimit -f 4; exec "$korva" -q -b do big.do < /dev/null > out.txt 2> err.txt)
rc=$?
check "limit: status 1 (got $rc)" test "$rc" -eq 1
check "limit: one report" test "$(grep -c 'error writing to batch log big.log' err.txt)" -eq 1
check "limit: the reason" grep -q "File too large" err.txt
check "limit: the log holds the beginning" grep -qx "line 1 of the output" big.log
check "limit: the log stops at the limit" test "$(stat -c %s big.log)" -le 4096
check "limit: nothing on standard output" test ! -s out.txt


# A log removed while the job runs is reported at the next prompt.
printf 'display "a"\nsleep 1500\ndisplay "b"\n' > gone.do
"$korva" -q -b do gone.do < /dev/null > out.txt 2> err.txt &
pid=$!
for _ in $(seq 50); do [ -f gone.log ] && break; sleep 0.1; done
sleep 0.5
rm -f gone.log
wait "$pid"
rc=$?
check "removed: status 1 (got $rc)" test "$rc" -eq 1
check "removed: one report" test "$(grep -c 'error writing to batch log gone.log: the file has been removed' err.txt)" -eq 1
exit $fail
