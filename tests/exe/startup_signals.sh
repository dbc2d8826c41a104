#!/usr/bin/env bash
# Signals: SIGINT during a long command is a Break and the session goes on;
# SIGTERM stops the running command (or finds the session idle) and ends
# the session in order (exit status 0, the private temporary folder
# removed); SIGPIPE is ignored.
source "$(dirname "$0")/lib/common.sh" "$1"
# Waits until FILE holds TEXT (at most 5 seconds).
wait_for() {
  for _ in $(seq 50); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

# SIGINT: Break banner and r(1); the next command still runs.
mkfifo in1
"$korva" -q < in1 > int.out 2> int.err &
pid=$!
exec 3> in1
# Start-up is slow in the sanitizer build on a loaded machine: wait until a
# first command has run (its output reaches the file at the next prompt),
# then give the long command time to start.
printf 'display "ready"\n' >&3
wait_for int.out "^ready" || echo "note: no prompt after 5 seconds"
printf 'sleep 20000\n' >&3
sleep 1
kill -INT "$pid"
check "Break banner" wait_for int.out "--Break--"
printf 'display 40+2\nexit\n' >&3
exec 3>&-
wait "$pid"
rc=$?
check "SIGINT: status 0 (got $rc)" test "$rc" -eq 0
check "SIGINT: r(1)" grep -qx "r(1);" int.out
check "SIGINT: session goes on" grep -qx "42" int.out

# SIGTERM: the running command stops and the session ends though input
# stays open.
mkfifo in2
"$korva" -q < in2 > term.out 2> term.err &
pid=$!
exec 4> in2
printf 'display "ready"\n' >&4
wait_for term.out "^ready" || echo "note: no prompt after 5 seconds"
printf 'sleep 20000\n' >&4
sleep 1
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: SIGTERM did not end the session"; fail=1; kill -KILL "$pid"
fi
wait "$pid"
rc=$?
exec 4>&-
check "SIGTERM: status 0 (got $rc)" test "$rc" -eq 0
check "SIGTERM: temporary folder removed" bash -c '! ls -d korva-* >/dev/null 2>&1'

# SIGTERM at an idle prompt: the session ends though input stays open.
mkfifo in3
"$korva" -q < in3 > idle.out 2> idle.err &
pid=$!
exec 5> in3
printf 'display "ready"\n' >&5
wait_for idle.out "^ready" || echo "note: no prompt after 5 seconds"
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: SIGTERM did not end the idle session"; fail=1; kill -KILL "$pid"
fi
wait "$pid"
rc=$?
exec 5>&-
check "SIGTERM idle: status 0 (got $rc)" test "$rc" -eq 0

# SIGPIPE: output into a closed pipe does not kill the session early.
printf 'display 1\nexit\n' | "$korva" -q | true
rc=${PIPESTATUS[1]}
check "SIGPIPE ignored (got $rc)" test "$rc" -eq 0
exit $fail
