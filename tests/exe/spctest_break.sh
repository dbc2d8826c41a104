#!/usr/bin/env bash
# Break (SIGINT to a batch run) ends each repeating form of _spctest, however
# large its repeat count: the command returns r(1) and the do-file goes on.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

for sub in "xeq = 1+1" "compexp = 1+1" "store x" "inlinedata x" "inlinestore x, smart"; do
  name=$(echo "$sub" | cut -d' ' -f1)
  case "$sub" in *,*) opts=" r(1e18)" ;; *) opts=", r(1e18)" ;; esac
  printf 'set obs 3\ngenerate x = _n\ndisplay "started"\ncapture noisily _spctest %s%s\ndisplay "rc " _rc\ndisplay "after"\n' \
    "$sub" "$opts" > job.do
  break_batch_job 0.5
  [ "$break_ended" = 1 ] || { echo "FAILED: $name: Break did not end the command"; fail=1; }
  check "$name: r(1)" grep -qx "rc 1" job.log
  check "$name: the do-file goes on" grep -qx "after" job.log
  mv job.log "$name.log"
done
[ "$fail" = 0 ] || cat ./*.log
exit $fail
