#!/usr/bin/env bash
# How idle worker threads wait: korva starts with OpenMP's threads sleeping
# when idle (OMP_WAIT_POLICY=PASSIVE, so a spin count of 0) and OpenBLAS's
# spinning as briefly as it allows (OPENBLAS_THREAD_TIMEOUT=4), unless the
# user's environment says otherwise. The OpenMP runtime reports what it took
# at its start (OMP_DISPLAY_ENV=VERBOSE, on standard error), and the session
# sees the variables in its environment.
source "$(dirname "$0")/lib/common.sh" "$1"
unset OMP_WAIT_POLICY GOMP_SPINCOUNT OPENBLAS_THREAD_TIMEOUT GOTO_THREAD_TIMEOUT

printf '%s\n' 'display "policy=`: environment OMP_WAIT_POLICY'"'"'"' \
  'display "blas=`: environment OPENBLAS_THREAD_TIMEOUT'"'"'"' \
  'display "spin=`: environment GOMP_SPINCOUNT'"'"'"' 'display "args ok"' > env.do

# runs ENV... : korva with those variables added, its output in out.txt and
# the runtime's report in err.txt.
runs() {
  env "$@" OMP_DISPLAY_ENV=VERBOSE "$korva" -q < env.do > out.txt 2> err.txt
}
# Each case: the variables the user sets | the runtime's wait policy | its
# spin count | what the session sees for the three variables.
while IFS='|' read -r vars policy spin seen; do
  runs $vars
  what=${vars:-default}
  check "$what: runtime's policy $policy" grep -qx "  OMP_WAIT_POLICY = '$policy'" err.txt
  check "$what: runtime's spin count $spin" grep -qx "  GOMP_SPINCOUNT = '$spin'" err.txt
  check "$what: the runtime reports once" test "$(grep -c 'OPENMP DISPLAY ENVIRONMENT BEGIN' err.txt)" -eq 1
  for v in $seen; do
    check "$what: session sees $v" grep -qx "$v" out.txt
  done
  check "$what: the session ran" grep -qx "args ok" out.txt
done <<'CASES'
|PASSIVE|0|policy=PASSIVE blas=4 spin=
OMP_WAIT_POLICY=ACTIVE|ACTIVE|30000000000|policy=ACTIVE blas=4 spin=
OMP_WAIT_POLICY=passive|PASSIVE|0|policy=passive blas=4 spin=
GOMP_SPINCOUNT=1234|PASSIVE|1234|policy= blas=4 spin=1234
OPENBLAS_THREAD_TIMEOUT=20|PASSIVE|0|policy=PASSIVE blas=20 spin=
GOTO_THREAD_TIMEOUT=20|PASSIVE|0|policy=PASSIVE blas= spin=
CASES

# The switches, standard input and the exit status survive the start: a
# failing batch job still writes its log and gives status 1.
printf 'display "first"\nnosuchcommand\n' > bad.do
"$korva" -q -e do bad.do < /dev/null > out.txt 2> err.txt
rc=$?
check "batch: status 1 (got $rc)" test "$rc" -eq 1
check "batch: the log" grep -qx "first" bad.log

# The effect: after a parallel command the idle threads use next to no
# processor time while the session sleeps; spinning threads (the user's
# OMP_WAIT_POLICY=ACTIVE) use about a second of it each second, which shows
# that the measure sees spinning. The time is read from /proc over one
# second of the sleep only.
p=$(nproc); [ "$p" -gt 8 ] && p=8
if [ "$p" -ge 4 ] && [ -r /proc/self/stat ]; then
  printf 'set processors %s\nset obs 200000\ngenerate double x = sqrt(_n)\nreplace x = x + 1\ndisplay "SLEEPING"\nsleep 4000\n' "$p" > idle.do
  ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
  idle_cpu() {  # seconds of processor time in one second of the sleep
    env "$@" "$korva" -q < idle.do > idle.out 2>&1 &
    local pid=$! i
    for i in $(seq 300); do grep -q '^SLEEPING' idle.out && break; sleep 0.1; done
    sleep 0.3
    local a b; a=$(ticks "$pid"); sleep 1; b=$(ticks "$pid")
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    awk -v a="$a" -v b="$b" -v hz="$(getconf CLK_TCK)" 'BEGIN { print (b - a) / hz }'
  }
  passive=$(idle_cpu)
  active=$(idle_cpu OMP_WAIT_POLICY=ACTIVE)
  check "idle threads sleep ($passive s of processor time in 1 s)" awk -v t="$passive" 'BEGIN { exit !(t < 0.3) }'
  check "spinning threads are seen ($active s in 1 s)" awk -v t="$active" 'BEGIN { exit !(t > 1.0) }'
fi
exit $fail
