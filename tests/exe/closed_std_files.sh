#!/usr/bin/env bash
# korva and korva-gui started with standard input, output or error closed
# (<&-, >&-, 2>&-, or all three): a closed input is the end of input, as
# /dev/null is, so the session ends at once with the status it has with
# /dev/null; a closed output or error is /dev/null too, so nothing the
# program opens takes its number (the batch log, a pipe of its own) to be
# read as commands or written into by the wrong writer; Break (SIGINT)
# still ends a running command. Every run has a kill guard.
source "$(dirname "$0")/lib/common.sh" "$1"
gui="$(dirname "$korva")/korva-gui"
unset DISPLAY
export QT_QPA_PLATFORM=offscreen

progs=(korva)
if [ -x "$gui" ]; then progs+=(gui); else echo "skipping korva-gui: $gui not built"; fi
exe_of() { if [ "$1" = gui ]; then echo "$gui"; else echo "$korva"; fi; }
# The redirections of each case, and the same descriptors on /dev/null.
declare -A closed=([0]='<&-' [1]='>&-' [2]='2>&-' [all]='<&- >&- 2>&-')
declare -A devnull=([0]='< /dev/null' [1]='> /dev/null' [2]='2> /dev/null'
  [all]='< /dev/null > /dev/null 2> /dev/null')
# Where the descriptors that a case leaves open go.
declare -A rest=([0]='> out.txt 2> err.txt' [1]='2> err.txt' [2]='> out.txt' [all]='')
# The descriptors each case closes.
declare -A fds=([0]='0' [1]='1' [2]='2' [all]='0 1 2')
cases=(0 1 2 all)
# A first session makes the settings file.
echo 'display 1' | "$korva" -q > /dev/null 2>&1

# guarded PID: waits up to 60 s for the process to end; killed after that.
# ended is 1 when it ended by itself; its status in $rc.
guarded() {
  local pid=$1
  timeout -s KILL 60 tail -s 0.1 --pid="$pid" -f /dev/null
  ended=1
  if kill -0 "$pid" 2> /dev/null; then
    ended=0
    kill -KILL "$pid"
  fi
  wait "$pid" 2> /dev/null
  rc=$?
}

# 1. An interactive start with piped commands (replaced by nothing when
# standard input is closed) ends at once, with the status it has when the
# closed descriptors are /dev/null.
printf 'display 1+1\n' > in.do
for prog in "${progs[@]}"; do
  exe=$(exe_of "$prog")
  for c in "${cases[@]}"; do
    what="$prog -q ${closed[$c]}"
    eval "\"\$exe\" -q < in.do ${devnull[$c]} ${rest[$c]} &"
    guarded $!
    want=$rc
    eval "\"\$exe\" -q < in.do ${closed[$c]} ${rest[$c]} &"
    guarded $!
    check "$what: ends by itself" test "$ended" -eq 1
    check "$what: status $want, as with /dev/null (got $rc)" test "$rc" -eq "$want"
  done
done

# 2. A batch job in a long command: the closed descriptors are /dev/null
# (not the batch log, a pipe or anything else the program opened), and
# SIGINT ends the command (r(1) in the log) and the job, with the status it
# has when they are /dev/null.
printf 'display "started"\nsleep 60000\ndisplay "not reached"\n' > job.do
# batch_break PROG REDIRECTIONS: the job, Break once it has started; in
# $rc its status, in $ended whether it ended by itself, in $fd_targets the
# targets of the descriptors that the case closes, read while it ran.
batch_break() {
  local exe case=$2
  exe=$(exe_of "$1")
  rm -f job.log
  eval "\"\$exe\" -q -b do job.do $3 ${rest[$case]} &"
  local pid=$!
  for _ in $(seq 300); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.1; done
  fd_targets=""
  for fd in ${fds[$case]}; do fd_targets+="$(readlink "/proc/$pid/fd/$fd") "; done
  # Break until the job ends (a Break that came before the command began
  # is sent again).
  for _ in $(seq 10); do
    kill -INT "$pid" 2> /dev/null
    timeout 5 tail -s 0.1 --pid="$pid" -f /dev/null && break
  done
  guarded "$pid"
}
for prog in "${progs[@]}"; do
  for c in "${cases[@]}"; do
    what="$prog -b ${closed[$c]}"
    batch_break "$prog" "$c" "${devnull[$c]}"
    want=$rc
    batch_break "$prog" "$c" "${closed[$c]}"
    nulls=""
    for _ in ${fds[$c]}; do nulls+="/dev/null "; done
    check "$what: the closed descriptors are /dev/null (got $fd_targets)" test "$fd_targets" = "$nulls"
    check "$what: ends after Break" test "$ended" -eq 1
    check "$what: status $want, as with /dev/null (got $rc)" test "$rc" -eq "$want"
    check "$what: r(1) in the log" grep -qx "r(1);" job.log
    check "$what: the command was stopped" bash -c '! grep -qx "not reached" job.log'
  done
done

# 3. Typed commands with standard output or error closed: Break stops a
# long command and the session goes on (seen in a log of its own).
for prog in "${progs[@]}"; do
  exe=$(exe_of "$prog")
  for c in 1 2; do
    what="$prog -q ${closed[$c]}, Break"
    rm -f in.fifo s.log
    mkfifo in.fifo
    eval "\"\$exe\" -q < in.fifo ${closed[$c]} ${rest[$c]} &"
    pid=$!
    exec 3> in.fifo
    printf 'log using s.log, text replace\ndisplay "started"\n' >&3
    for _ in $(seq 300); do grep -q '^started' s.log 2> /dev/null && break; sleep 0.1; done
    printf 'sleep 60000\n' >&3
    # Break until the log shows it taken (a Break that came before the
    # command began is taken again).
    for _ in $(seq 10); do
      sleep 0.5
      kill -INT "$pid"
      for _ in $(seq 50); do grep -qx 'r(1);' s.log 2> /dev/null && break 2; sleep 0.1; done
    done
    printf 'display "after " 6*7\nlog close\nexit, clear\n' >&3
    exec 3>&-
    guarded "$pid"
    check "$what: ends" test "$ended" -eq 1
    check "$what: status 0 (got $rc)" test "$rc" -eq 0
    check "$what: r(1)" grep -qx "r(1);" s.log
    check "$what: the session goes on" grep -qx "after 42" s.log
  done
done
exit $fail
