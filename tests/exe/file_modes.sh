#!/usr/bin/env bash
# The files a session writes for the user take the mode the user's umask
# leaves of 0666: the batch log and its KMCL form, as save, log using,
# cmdlog and file write give theirs, under two different umasks.
source "$(dirname "$0")/lib/common.sh" "$1"

printf '%s\n' 'set obs 2' 'generate x = _n' 'save data, replace' 'log using typed.log, text replace' \
  'display "logged"' 'log close' 'cmdlog using cmds.txt, replace' 'display 1' 'cmdlog close' \
  'file open fh using written.txt, write replace' 'file write fh "w" _n' 'file close fh' > job.do

mode() { stat -c %a "$1" 2>/dev/null; }
for mask in 022 027; do
  want=$(printf '%o' $(( 0666 & ~0$mask )))
  rm -f job.log job.kmcl data.dta typed.log cmds.txt written.txt
  ( umask "$mask" && "$korva" -q -e do job.do < /dev/null > out.txt 2> err.txt )
  rc=$?
  check "umask $mask: the run's status 0 (got $rc)" test "$rc" -eq 0
  for f in job.log data.dta typed.log cmds.txt written.txt; do
    got=$(mode "$f")
    check "umask $mask: $f is mode $want (got ${got:-none})" test "$got" = "$want"
  done
  ( umask "$mask" && "$korva" -q -s do job.do < /dev/null > out.txt 2> err.txt )
  got=$(mode job.kmcl)
  check "umask $mask: job.kmcl is mode $want (got ${got:-none})" test "$got" = "$want"
done
exit $fail
