#!/usr/bin/env bash
# Do-files under Break and in batch mode: Ctrl-C while a do-file line runs
# ends that do-file with r(1), its later lines do not run and the session
# goes on; a batch run whose do-file opens a log of its own and runs a
# nested do-file with arguments puts the same output in the batch log and
# in that log, and ends with status 0, or 1 when a nested do-file fails.
source "$(dirname "$0")/lib/common.sh" "$1"

# Break during a do-file.
printf 'display "before"\nsleep 5000\ndisplay "after"\n' > slow.do
(echo "do slow"; sleep 4; echo 'display "next"') | "$korva" -q > break.out 2>&1 &
pid=$!
sleep 2
kill -INT "$pid"
wait "$pid"
rc=$?
cat > break.expected <<'EOF'

. do slow

. display "before"
before

. sleep 5000
--Break--
r(1);

end of do-file

--Break--
r(1);

. display "next"
next

. 
EOF
check "break: status 0 (got $rc)" test "$rc" -eq 0
check "break: output" diff -u break.expected break.out

# A batch run with a log of its own and a nested do-file with arguments.
printf 'display "nested got [`1'"'"'] and [`2'"'"']"\n' > nested.do
cat > job.do <<'EOF'
log using own, text
do nested first "second one"
log close
EOF
"$korva" -q -b do job.do < /dev/null > out.txt 2> err.txt
rc=$?
check "batch: status 0 (got $rc)" test "$rc" -eq 0
check "batch: nothing on stderr" test ! -s err.txt
check "batch: the nested output in the batch log" grep -qx 'nested got \[first\] and \[second one\]' job.log
check "batch: the nested output in the own log" grep -qx 'nested got \[first\] and \[second one\]' own.log
check "batch: end of the nested do-file in both logs" \
  bash -c '[ "$(grep -cx "end of do-file" own.log)" = 1 ] && grep -qx "end of do-file" job.log'
# What the own log holds between its opening and closing blocks is in the
# batch log too, in the same order.
sed -n '/^\. do nested/,/^\. log close/p' own.log > own.part
sed -n '/^\. do nested/,/^\. log close/p' job.log > job.part
check "batch: the same lines in both logs" diff -u own.part job.part
check "batch: own log not empty between its blocks" test -s own.part

# A nested do-file that fails: its message in the batch log, the rest of the
# outer do-file unrun, status 1.
printf 'nosuchcommand\n' > broken.do
printf 'do broken\ndisplay "not reached"\n' > outer.do
"$korva" -q -b do outer.do < /dev/null > out.txt 2> err.txt
rc=$?
check "failing nested: status 1 (got $rc)" test "$rc" -eq 1
check "failing nested: message" grep -qx "command nosuchcommand is unrecognized" outer.log
check "failing nested: the outer file stops" bash -c '! grep -qx "not reached" outer.log'
exit $fail
