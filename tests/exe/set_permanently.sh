#!/usr/bin/env bash
# set ..., permanently: the value is recorded in the settings file and a
# new korva process started with the same settings file begins with it; a
# setting set without permanently is gone in the new process.
source "$(dirname "$0")/lib/common.sh" "$1"

printf '%s\n' 'set adosize 600, permanently' 'set varabbrev off, perm' 'set level 90, permanently' \
  'set fvwrap 4, permanently' 'set maxvar 6000, permanently' 'set linesize 100' \
  'set kavucache 2500' 'set dp comma, permanently' 'set dockable off, permanently' \
  'set moveunlink off, permanently' 'exit' | "$korva" -q > first.out 2>&1
check "the first run records its preferences" grep -q "(set adosize preference recorded)" first.out
check "maxvar is recorded in its own section" grep -q "(set maxvar preference recorded)" first.out
check "the settings file holds adosize" grep -qx "adosize=600" settings
check "the decimal comma is recorded" grep -qx "dp=1" settings

printf '%s\n' 'display "`: set adosize'"'"'"' 'display c(varabbrev)' 'display c(level)' \
  'display c(fvwrap)' 'display c(maxvar)' 'display c(linesize)' 'display "`: set kavucache'"'"'"' \
  'display c(dp)' 'display 1.5' 'display c(dockable)' 'display c(moveunlink)' 'exit' | "$korva" -q > second.out 2>&1
want=$(printf '%s\n' 600 off 90 4 6000 79 2000 comma 1,5 off off)
got=$(grep -v '^\.' second.out | grep -v '^$')
check "the second run starts with the recorded values (got: $got)" test "$got" = "$want"

# permanently once is refused before anything is recorded
printf '%s\n' 'set segmentsize 16m, permanently once' 'exit' | "$korva" -q > third.out 2>&1
check "permanently once is refused" grep -q "options permanent and once may not be combined" third.out
check "nothing recorded for segmentsize" bash -c '! grep -q "^segmentsize=" settings'
exit $fail
