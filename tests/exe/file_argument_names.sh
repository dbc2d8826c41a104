#!/usr/bin/env bash
# File names on the command line, as a file manager or a desktop entry
# passes them (korva FILE, korva -b do FILE, korva-gui FILE): a name
# reaches its command as itself, or start-up refuses it with a message and
# status 2. Nothing a name holds runs: not at an interactive start, where
# the first command is typed ahead, nor in batch mode, nor in korva-gui.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen

printf 'set obs 1\ngen x = 7\nsave base.dta\n' | "$korva" -q > /dev/null 2>&1
check "base dataset made" test -f base.dta

# Each name, read as commands, would leave a ran_* file: a line end starts
# a shell line (its "#" makes the rest of the name a comment), a backquote
# (with or without a backslash before it) starts an expression that writes
# a file, the function-key byte types F2's "describe;" and its line end. A
# dollar sign, the closing compound quote and two backslashes in a row are
# refused as the other routes refuse them.
hostile=(
  $'a\rshell touch ran_cr #'
  $'a\nshell touch ran_lf #'
  'c`=filewrite("ran_bq","x")'"'"
  'c\`=filewrite("ran_bsbq","x")'"'"
  $'x\x062shell touch ran_fk #'
  'a$S_DATE'
  'x"'"'"' , clear'
  'a\\b'
)

no_ran() { ! ls ran_* > /dev/null 2>&1; }
refused() {  # refused STDERR-FILE: the start-up message
  grep -q "cannot be used in a command" "$1"
}

for prog in korva gui; do
  exe=$korva
  [ "$prog" = gui ] && exe=$gui
  if [ ! -x "$exe" ]; then
    echo "skipping $prog: $exe not built"
    continue
  fi
  for i in "${!hostile[@]}"; do
    n=${hostile[$i]}
    cp base.dta "$n.dta"
    printf 'display "session ran"\nexit, clear\n' | timeout 60 "$exe" "$n.dta" > out.txt 2> err.txt
    rc=$?
    check "$prog interactive, name $i: status 2 (got $rc)" test "$rc" -eq 2
    check "$prog interactive, name $i: message" refused err.txt
    check "$prog interactive, name $i: no session" bash -c '! grep -q "session ran" out.txt'
    check "$prog interactive, name $i: nothing ran" no_ran
    rm -f "$n.dta" ran_*

    printf 'display "job ran"\n' > "$n.do"
    rm -f ./*.log
    timeout 60 "$exe" -b do "$n.do" < /dev/null > out.txt 2> err.txt
    rc=$?
    check "$prog batch, name $i: status 2 (got $rc)" test "$rc" -eq 2
    check "$prog batch, name $i: message" refused err.txt
    check "$prog batch, name $i: no log" bash -c '! ls ./*.log > /dev/null 2>&1'
    check "$prog batch, name $i: nothing ran" no_ran
    rm -f "$n.do" ran_*
  done

  # Names with double quotes, blanks, a percent sign and backslashes reach
  # the command whole: the dataset opens, the do-file runs and its log is
  # named after it.
  good='my "odd" %x a\b\c\'
  cp base.dta "$good.dta"
  printf 'display "fn=" c(filename)\ndisplay "x=" x[1]\nexit, clear\n' | timeout 60 "$exe" -q "$good.dta" > out.txt 2> err.txt
  rc=$?
  check "$prog good name: status 0 (got $rc)" test "$rc" -eq 0
  check "$prog good name: the dataset opened" grep -qF "fn=$work/$good.dta" out.txt
  check "$prog good name: its data" grep -qx "x=7" out.txt
  job='job "one" %x'
  printf 'display "job ran"\n' > "$job.do"
  rm -f ./*.log
  timeout 60 "$exe" -b do "$job.do" < /dev/null > out.txt 2> err.txt
  rc=$?
  check "$prog good batch name: status 0 (got $rc)" test "$rc" -eq 0
  check "$prog good batch name: its log" grep -qx "job ran" "$job.log"
  rm -f "$good.dta" "$job.do" "$job.log"
done

# The profile do-file's path reaches run as itself: a home folder whose
# name holds a dollar sign and a backquote.
home="$work/home \$x \`y'"
mkdir -p "$home/ado/personal"
printf 'global kq_profile ran\n' > "$home/ado/personal/profile.do"
printf 'display "profile $kq_profile"\nexit\n' | HOME="$home" "$korva" > out.txt 2> err.txt
check "profile in a folder with \$ and a backquote runs" grep -qx "profile ran" out.txt
exit $fail
