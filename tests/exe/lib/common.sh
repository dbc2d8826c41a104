# Shared set-up of the executable tests, sourced with the korva path as $1:
# a fresh working folder (removed at exit) that is also HOME, the settings
# file and the temporary folder, and `check DESCRIPTION COMMAND...`, which
# records a failure in $fail without stopping the script; below it, helpers
# that several scripts share.
set -u
korva=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export HOME="$work" KORVA_PREFS="$work/settings" KORVATMP="$work"
fail=0
check() {  # check DESCRIPTION CONDITION...
  local what=$1; shift
  if ! "$@"; then echo "FAILED: $what"; fail=1; fi
}

# Whether $korva is the sanitizer build (far slower, and it reserves more
# address space than a ulimit leaves).
under_sanitizer() { ldd "$korva" 2>/dev/null | grep -q libasan; }

# small_graph: a graph7 drawing of three points saved as small.gph, the
# graph file that larger ones are made from (their commands put before its
# end command), checked.
small_graph() {
  printf 'set obs 3\ngen x = _n\ngen y = _n\ngraph7 y x, saving(small)\n' | "$korva" -q > make.out 2>&1
  check "small graph saved" test -s small.gph
}

# break_batch_job [DELAY [LIMIT]]: runs job.do in batch mode (its log is
# job.log), waits for the log's line "started" (30 s at the most), then DELAY
# seconds (1 by default), and sends Break (SIGINT). break_ended is 1 when the
# run ended within LIMIT seconds of it (60 by default); one that did not is
# killed. The log of a run before is removed first: its "started" must not
# send the Break while this run starts.
break_batch_job() {
  local delay=${1:-1} limit=${2:-60}
  rm -f job.log
  "$korva" -q -b do job.do < /dev/null > batch.out 2>&1 &
  local pid=$!
  for _ in $(seq 300); do grep -q '^started' job.log 2> /dev/null && break; sleep 0.1; done
  sleep "$delay"
  kill -INT "$pid"
  timeout -s KILL "$limit" tail --pid="$pid" -f /dev/null
  break_ended=1
  if kill -0 "$pid" 2> /dev/null; then
    break_ended=0
    kill -KILL "$pid"
  fi
  wait "$pid" 2> /dev/null
}

# The virtual size in KiB of an idle session (korva at its prompt with ten
# observations), so that a memory limit can leave a fixed headroom above it
# on any machine; empty when it could not be read. The session says it is
# ready by writing a file, and it is ended once it has been measured.
session_size_kb() {
  local mark sub kpid size i
  mark=$(mktemp -u "${TMPDIR:-/tmp}/korva-ready.XXXXXX")
  (printf 'set obs 10\nquietly file open h using "%s", write\nquietly file close h\nsleep 60000\n' "$mark" |
     "$korva" -q > /dev/null 2>&1) &
  sub=$!
  for i in $(seq 600); do [ -e "$mark" ] && break; sleep 0.1; done
  kpid=$(pgrep -n -P "$sub" korva || pgrep -n -f "$korva -q")
  size=$(awk '/^VmSize:/ {print $2}' "/proc/$kpid/status" 2>/dev/null)
  [ -n "$kpid" ] && kill "$kpid" 2>/dev/null
  wait "$sub" 2>/dev/null
  rm -f "$mark"
  echo "$size"
}
