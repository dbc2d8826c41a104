#!/usr/bin/env bash
# The temporary file that a writer killed before its end leaves beside its
# target (.korva-PID-SERIAL-MS) is removed by the next write in that
# folder once its process is gone, here by save, outsheet and graph
# export; so is one whose process id now belongs to a process started
# after the file last changed (the id was given again). Kept: the file of
# a process that is still running, the file that a running process holds
# open although it reads as changed before that process started (a file
# server's clock behind this machine's), a file changed in the last
# minute, names of another pattern, and a symbolic link named as a
# temporary file (neither it nor its target is touched).
source "$(dirname "$0")/lib/common.sh" "$1"
# A process id that is gone: a child that has ended.
sleep 0 &
dead=$!
wait "$dead"
# A process started now, whose id a file changed two minutes ago cannot be
# of (the id was given again).
sleep 300 &
reused=$!
old() { touch -d '2 minutes ago' "$@"; }
for target in x.dta x.csv x.svg; do
  case $target in
    x.dta) cmd="save d/x.dta, replace" ;;
    x.csv) cmd="outsheet using d/x.csv, replace" ;;
    *) cmd="graph export d/x.svg, replace" ;;
  esac
  rm -rf d outside
  mkdir d outside
  # save replaces an existing dataset through a temporary file.
  if [ "$target" = x.dta ]; then
    printf 'set obs 1\ngenerate x = 1\nsave d/x.dta\n' | "$korva" -q > first.out 2>&1
    check "$cmd: the dataset to replace made" test -s d/x.dta
  fi
  printf 'left' > "d/.korva-$dead-7-123456"
  printf 'fresh' > "d/.korva-$dead-8-123456"
  printf 'other' > "d/.korva-$dead-9-123456.dta"
  printf 'other' > "d/korva-$dead-9-123456"
  printf 'other' > "d/.korva-$dead-9"
  printf 'reused' > "d/.korva-$reused-1-99"
  printf 'target' > outside/target
  ln -s "$work/outside/target" "d/.korva-$dead-10-123456"
  old "d/.korva-$dead-7-123456" "d/.korva-$dead-9-123456.dta" "d/korva-$dead-9-123456" "d/.korva-$dead-9" \
    "d/.korva-$reused-1-99"
  touch -h -d '2 minutes ago' "d/.korva-$dead-10-123456"
  # A process that has run longer than its file has been unchanged (the
  # first process of the machine, when it started more than two minutes
  # ago) keeps its file.
  live=""
  if [ "$(ps -o etimes= -p 1 2>/dev/null | tr -d ' ')" -gt 150 ] 2>/dev/null; then
    live=1
    printf 'live' > "d/.korva-1-1-99"
    touch -d '90 seconds ago' "d/.korva-1-1-99"
  fi
  # A process that holds its file open, started after the file's time as
  # that clock tells it: it waits for the file named with its id, opens
  # it and goes on running with it open.
  ( while [ ! -e "d/.korva-$BASHPID-2-99" ]; do sleep 0.05; done
    exec 3< "d/.korva-$BASHPID-2-99"
    exec sleep 300 ) &
  holder=$!
  printf 'held' > "d/.korva-$holder-2-99"
  old "d/.korva-$holder-2-99"
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$holder/fd/3" 2> /dev/null)" = "$PWD/d/.korva-$holder-2-99" ] && break
    sleep 0.05
  done
  check "$cmd: the holder has its file open" test "$(readlink "/proc/$holder/fd/3")" = "$PWD/d/.korva-$holder-2-99"
  printf 'set obs 2\ngenerate x = _n\ngenerate y = _n\ngraph7 y x\n%s\n' "$cmd" > job.do
  timeout -s KILL 60 "$korva" -q < job.do > out.txt 2>&1
  check "$cmd: written" test -s "d/$target"
  check "$cmd: the dead writer's file removed" test ! -e "d/.korva-$dead-7-123456"
  check "$cmd: the file of a reused id removed" test ! -e "d/.korva-$reused-1-99"
  check "$cmd: a file changed a moment ago kept" test -e "d/.korva-$dead-8-123456"
  check "$cmd: other names kept" test -e "d/.korva-$dead-9-123456.dta" -a -e "d/korva-$dead-9-123456" -a -e "d/.korva-$dead-9"
  check "$cmd: the file a running process holds open kept" test -e "d/.korva-$holder-2-99"
  kill "$holder"
  wait "$holder" 2> /dev/null
  check "$cmd: a link kept" test -L "d/.korva-$dead-10-123456"
  check "$cmd: the link's target kept" test "$(cat outside/target)" = target
  if [ -n "$live" ]; then
    check "$cmd: a running process's file kept" test -e "d/.korva-1-1-99"
  fi
done
kill "$reused"
wait "$reused" 2> /dev/null
exit $fail
