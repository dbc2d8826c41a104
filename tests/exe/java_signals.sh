#!/usr/bin/env bash
# Signals once Java has started: the virtual machine leaves SIGINT and
# SIGTERM to the program (it would take them for an exit of its own and
# end the process). SIGINT during a long command is a Break and the
# session goes on; SIGTERM ends the session in order (status 0, the
# private temporary folder removed). Skipped without a Java runtime.
source "$(dirname "$0")/lib/common.sh" "$1"
[ -f "${JAVA_HOME:-/usr/lib/jvm/default-java}/lib/server/libjvm.so" ] || { echo "no Java runtime; skipped"; exit 77; }
trap '' PIPE
wait_for() {  # wait_for FILE TEXT: until FILE holds TEXT (at most 10 seconds)
  for _ in $(seq 100); do grep -q -- "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

for sig in INT TERM; do
  mkfifo "in.$sig"
  "$korva" -q < "in.$sig" > "$sig.out" 2> "$sig.err" &
  pid=$!
  exec 3> "in.$sig"
  printf 'jniinit\ndisplay "ready " _rc\n' >&3
  wait_for "$sig.out" "^ready 0" || echo "note: Java not started after 10 seconds"
  printf 'sleep 20000\n' >&3
  sleep 1
  kill "-$sig" "$pid"
  if [ $sig = INT ]; then
    check "SIGINT after Java: Break banner" wait_for "$sig.out" "--Break--"
    printf 'display 40+2\nexit\n' >&3
  else
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      echo "FAILED: SIGTERM after Java did not end the session"; fail=1; kill -KILL "$pid"
    fi
  fi
  exec 3>&-
  wait "$pid"
  rc=$?
  check "SIG$sig after Java: status 0 (got $rc)" test "$rc" -eq 0
  check "SIG$sig after Java: nothing on stderr" test ! -s "$sig.err"
done
check "SIGINT after Java: r(1) and the session goes on" grep -qx "42" INT.out
check "SIGTERM after Java: temporary folder removed" bash -c '! ls -d korva-* >/dev/null 2>&1'

# Break while Java code waits and never returns by itself: the wait ends
# with the command's Break, and the session and its Java go on.
if [ -f "${KORVA_TEST_JAVA_JAR:-}" ]; then
  cp "$KORVA_TEST_JAVA_JAR" calls.jar
  mkfifo in.wait
  "$korva" -q < in.wait > wait.out 2> wait.err &
  pid=$!
  exec 3> in.wait
  printf 'javacall com.korva.test.Calls seven, classpath(calls.jar)\ndisplay "ready " _rc\n' >&3
  wait_for wait.out "^ready 0" || echo "note: Java not started after 10 seconds"
  printf 'javacall com.korva.test.Calls sleepForever, classpath(calls.jar)\n' >&3
  wait_for wait.out "sleepForever" && sleep 1
  kill -INT "$pid"
  check "Break during a Java wait: Break banner" wait_for wait.out "--Break--"
  printf 'display "after " _rc\ncapture noisily javacall com.korva.test.Calls seven, classpath(calls.jar)\ndisplay "again " _rc\nexit\n' >&3
  exec 3>&-
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$pid" 2>/dev/null; then
    echo "FAILED: Break did not end the Java wait"; fail=1; kill -KILL "$pid"
  fi
  check "Break during a Java wait: r(1), then Java runs again" grep -qx "again 7" wait.out
  check "Break during a Java wait: nothing on stderr" test ! -s wait.err
fi
exit $fail
