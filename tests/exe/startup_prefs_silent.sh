#!/usr/bin/env bash
# Settings recorded with "set ..., permanently" are read at start-up without
# a word: a stored value the memory store refuses (a hand-edited file) leaves
# the default in force and prints nothing, and a valid one is used.
source "$(dirname "$0")/lib/common.sh" "$1"

cases=("niceness=99|5" "niceness=-5|5" "niceness=11|5" "niceness=7|7" "niceness=x|5")
for c in "${cases[@]}"; do
  IFS='|' read -r pref want <<< "$c"
  printf '[set_w]\n%s\n' "$pref" > settings
  printf 'display "niceness " c(niceness)\nexit\n' | "$korva" -q > out.txt 2> err.txt
  rc=$?
  check "$pref: korva starts (status $rc)" test "$rc" -eq 0
  # Besides the echoed commands, the one line that display writes.
  check "$pref: niceness in force is $want, nothing else shown" \
    test "$(grep -v -e '^$' -e '^\. ' out.txt)" = "niceness $want"
  check "$pref: nothing on standard error" test ! -s err.txt
done
exit $fail
