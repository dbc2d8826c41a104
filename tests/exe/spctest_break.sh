#!/usr/bin/env bash
# Break (SIGINT to a batch run) ends each repeating form of _spctest, however
# large its repeat count: the command returns r(1) and the do-file goes on.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

for sub in "xeq = 1+1" "compexp = 1+1" "store x" "inlinedata x" "inlinestore x, smart"; do
  name=$(echo "$sub" | cut -d' ' -f1)
  case "$sub" in *,*) opts=" r(1e18)" ;; *) opts=", r(1e18)" ;; esac
  printf 'set obs 3\ngenerate x = _n\ndisplay "started"\ncapture noisily _spctest %s%s\ndisplay "rc " _rc\ndisplay "after"\n' \
    "$sub" "$opts" > "$name.do"
  "$korva" -q -b do "$name.do" < /dev/null > /dev/null 2>&1 &
  pid=$!
  for _ in $(seq 300); do grep -q '^started' "$name.log" 2>/dev/null && break; sleep 0.1; done
  sleep 0.5
  kill -INT "$pid" 2>/dev/null
  ended=0
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ "$ended" -eq 0 ]; then
    echo "FAILED: $name: Break did not end the command"; fail=1
    kill -KILL "$pid"
  fi
  wait "$pid"
  check "$name: r(1)" grep -qx "rc 1" "$name.log"
  check "$name: the do-file goes on" grep -qx "after" "$name.log"
done
[ "$fail" = 0 ] || cat ./*.log
exit $fail
