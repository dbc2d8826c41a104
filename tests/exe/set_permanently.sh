#!/usr/bin/env bash
# set ..., permanently: the value is recorded in the settings file and a
# new korva process started with the same settings file begins with it; a
# setting set without permanently is gone in the new process. On a full
# disk the value is not recorded and the command says so.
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

# set fvlabel records the word on or off; the next process starts with
# the recorded value, and reads a number written into the file as well
# (a word it does not know leaves the default, on).
fv_case() {  # fv_case HOW VALUE WANT: HOW is "set" (the command) or "file"
  rm -f fv.settings
  if [ "$1" = set ]; then
    printf 'set fvlabel %s, permanently\nexit\n' "$2" | KORVA_PREFS=$work/fv.settings "$korva" -q > fv1.out 2>&1
    check "set fvlabel $2: recorded" grep -q "(set fvlabel preference recorded)" fv1.out
  else
    printf '[set_w]\nfvlabel=%s\n' "$2" > fv.settings
  fi
  got=$(printf 'display c(fvlabel)\nexit\n' | KORVA_PREFS=$work/fv.settings "$korva" -q | grep -v -e '^\.' -e '^$')
  check "fvlabel $1 $2: the next process starts with $3 (got $got)" test "$got" = "$3"
}
fv_case set off off
fv_case set on on
fv_case file off off
fv_case file on on
fv_case file 0 off
fv_case file 1 on
fv_case file no on

# permanently once is refused before anything is recorded
printf '%s\n' 'set segmentsize 16m, permanently once' 'exit' | "$korva" -q > third.out 2>&1
check "permanently once is refused" grep -q "options permanent and once may not be combined" third.out
check "nothing recorded for segmentsize" bash -c '! grep -q "^segmentsize=" settings'

# A full disk (writes past 256 KiB fail, the signal ignored, as EFBIG; the
# settings file is larger): "insufficient disk space", r(699), nothing said
# to be recorded, the file as it was and no temporary file beside it. set
# scrollbufsize, which counts from the next start, is kept there the same way.
awk 'BEGIN { for (i = 0; i < 20000; i++) { print "[Pad" i "]"; print "v=" i } }' >> settings
cp settings settings.before
full_case() {  # full_case COMMAND
  printf '%s\n' "$1" 'exit' > full.do
  (trap '' XFSZ; ulimit -f 256; exec "$korva" -q < full.do > full.out 2>&1)
  check "full disk, $1: message" grep -q "^insufficient disk space" full.out
  check "full disk, $1: r(699)" grep -q "^r(699);" full.out
  check "full disk, $1: not said to be recorded" bash -c '! grep -q "preference recorded" full.out'
  check "full disk, $1: the file as it was" cmp -s settings settings.before
  check "full disk, $1: no temporary file" bash -c '! ls -a | grep -q "^\.korva-"'
}
full_case 'set adosize 650, permanently'
full_case 'set varabbrev on, permanently'
full_case 'set more 0, permanently'
full_case 'set level 95, permanently'
full_case 'set maxvar 5000, permanently'
full_case 'set fvlabel off, permanently'
full_case 'set cformat %9.3f, permanently'
full_case 'set type double, permanently'
full_case 'set java_heapmax 512m'
full_case 'set scrollbufsize 300000'
check "full disk, set scrollbufsize: not said to take effect" bash -c '! grep -q "will take effect" full.out'
exit $fail
