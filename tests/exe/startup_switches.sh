#!/usr/bin/env bash
# Start-up switches of the korva executable: the banner and its notes,
# switches out of range, batch mode without a command, the batch log and
# the exit status.
source "$(dirname "$0")/lib/common.sh" "$1"

# The banner and its notes interactively; -q leaves both out.
printf 'exit\n' | "$korva" > banner.out 2> banner.err
check "banner shows the notes" grep -q "Notes:" banner.out
check "banner shows the Unicode note" grep -q "Unicode is supported" banner.out
printf 'exit\n' | "$korva" -q > quiet.out 2> quiet.err
check "-q leaves the notes out" bash -c '! grep -q "Notes:" quiet.out'
check "-Q is -q" bash -c 'printf "exit\n" | "$0" -Q | grep -vq "Notes:"' "$korva"

# Switches out of range or unknown: one line on stderr and status 2.
for sw in -v1000 -v200000 -d5 -d20000 -p0 -p100000 -vx -NOUP -z; do
  "$korva" $sw < /dev/null > out.txt 2> err.txt
  rc=$?
  check "$sw gives status 2 (got $rc)" test "$rc" -eq 2
  check "$sw message names the switch" grep -qx -- "Invalid option in File-Properties: $sw" err.txt
done
# Valid limits and accepted switches start normally.
for sw in -v2048 -d10 -p1 -noupdate -Webexec -x -o5; do
  printf 'exit\n' | "$korva" -q $sw > out.txt 2> err.txt
  rc=$?
  check "$sw accepted (got $rc)" test "$rc" -eq 0
  check "$sw no message" test ! -s err.txt
done

# A batch switch without a command is refused at start-up; the message
# names the switch as typed.
for sw in -b -s -e -es -B; do
  "$korva" -q $sw < /dev/null > out.txt 2> err.txt
  rc=$?
  check "$sw without command: status 2 (got $rc)" test "$rc" -eq 2
  check "$sw without command: message" grep -qx -- "$sw specified with no command" err.txt
done

# Batch runs: the log is named after the do-file, in the current folder,
# whichever way the command is written.
mkdir sub
printf 'display 1\n' > sub/job.do
for form in "do sub/job.do" "sub/job.do" "run sub/job.do"; do
  rm -f job.log
  "$korva" -b $form < /dev/null > out.txt 2> err.txt
  rc=$?
  check "-b $form: status 0 (got $rc)" test "$rc" -eq 0
  check "-b $form: job.log written" test -f job.log
  check "-b $form: no message" test ! -s err.txt
done
# The batch command is echoed in the log with the banner; -q leaves both out.
"$korva" -b do sub/job.do < /dev/null > /dev/null 2>&1
check "-b echoes the batch command" grep -qx '\. do sub/job\.do *' job.log
check "-b shows the banner" grep -q "Notes:" job.log
"$korva" -q -b do sub/job.do < /dev/null > /dev/null 2>&1
check "-q -b leaves the batch command unechoed" bash -c '! grep -q "^\. do " job.log'
check "-q -b leaves the notes out" bash -c '! grep -q "Notes:" job.log'
check "-q -b still logs the do-file" grep -q '^\. display 1' job.log
# A failing batch command gives status 1.
"$korva" -b -q nosuchcommand < /dev/null > out.txt 2> err.txt
rc=$?
check "failing batch command: status 1 (got $rc)" test "$rc" -eq 1
check "failing batch command: korva.log" test -f korva.log

# -es: batch without the batch note; shells stay refused.
printf 'shell echo ran > shell_ran.txt\n' > sh.do
"$korva" -es do sh.do < /dev/null > out.txt 2> err.txt
check "-es refuses shell" test ! -f shell_ran.txt
check "-es leaves the batch note out" bash -c '! grep -q "running in batch mode" out.txt sh.log'
check "-es writes nothing to standard output" test ! -s out.txt
"$korva" -e do sh.do < /dev/null > out.txt 2> err.txt
check "-e shows the batch note in the log" grep -q "running in batch mode" sh.log
check "-e writes nothing to standard output" test ! -s out.txt

# No temporary folder is left behind.
check "temporary folder removed" bash -c '! ls -d korva-* >/dev/null 2>&1'
exit $fail
