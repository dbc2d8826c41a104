#!/usr/bin/env bash
# maxvar and matsize recorded in the settings file are read at start-up
# without a range test: a value outside the limits (a hand-edited file) is
# refused by the memory set-up like an amount the system will not provide,
# so korva starts with the defaults and says so in the start-up note; a
# value within the limits is used.
source "$(dirname "$0")/lib/common.sh" "$1"

cases=("maxvar=1000|5000 400|maxvar  1000" "maxvar=0|5000 400|maxvar  0"
       "matsize=5|5000 400|matsize 5" "maxvar=3000|3000 400|")
for c in "${cases[@]}"; do
  IFS='|' read -r pref want instead <<< "$c"
  printf '[mem_se_w]\n%s\n' "$pref" > settings
  printf 'display c(maxvar) " " c(matsize)\nexit\n' | "$korva" > out.txt 2> err.txt
  rc=$?
  check "$pref: korva starts (status $rc)" test "$rc" -eq 0
  check "$pref: limits in force are $want" grep -qx "$want" out.txt
  if [ -n "$instead" ]; then
    check "$pref: the note names the value asked for" grep -q "instead of" out.txt
    check "$pref: the note lists the request" grep -q "\. set $instead\$" out.txt
    check "$pref: the note's lines are laid out, no directive shown" bash -c '! grep -q "{col" out.txt'
  else
    check "$pref: no note" bash -c '! grep -q "instead of" out.txt'
  fi
done
exit $fail
