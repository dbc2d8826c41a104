#!/usr/bin/env bash
# The text readers and input that never ends or never comes: insheet,
# infile and infix of an endless file (a link to /dev/zero) or of a FIFO
# that no one writes to stop at Break (SIGINT to a batch run, Ctrl-C at the
# terminal) with r(1) and the data in memory as they were; the endless line
# costs no memory while it is read. Also: insheet of 100,000 columns takes
# time in proportion to the columns (it took most of a minute).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

ln -s /dev/zero zero.csv
ln -s /dev/zero zero.raw
mkfifo nowriter.csv nowriter.raw
printf 'dictionary {\n  _lrecl(10)\n  x %%5f\n}\n' > fixed.dct

# The program of the do-files: runs a command and tells its return code
# and whether the data are as before it; "begun" says the command is next.
cat > keeps.ado <<'EOF'
program define keeps
    quietly _datasignature
    local before `r(datasignature)'
    display "begun"
    capture noisily `0'
    local rc = _rc
    quietly _datasignature
    display "rc " `rc' ", data as before: " ("`r(datasignature)'" == "`before'")
end
EOF

# Runs COMMAND in a batch do-file after making data, sends SIGINT once it
# has run a second, and checks that the run ends within 5 seconds with
# r(1) and the data kept. With a third argument the memory of the running
# process may grow by at most that many KiB in a second.
break_batch() {  # break_batch NAME COMMAND [GROWKB]
  local name=$1 cmd=$2 growkb=${3:-}
  printf 'set obs 3\ngenerate x = _n\ngenerate str2 s = "s" + string(_n)\nkeeps %s\ndisplay "after"\n' "$cmd" > "$name.do"
  "$korva" -q -b do "$name.do" < /dev/null > /dev/null 2>&1 &
  local pid=$!
  # The command is about to run once the log says so (a slow start-up, as
  # under a sanitizer on a busy machine, must not take the Break); then it
  # reads.
  for _ in $(seq 300); do grep -qx "begun" "$name.log" 2>/dev/null && break; sleep 0.1; done
  sleep 1
  if [ -n "$growkb" ]; then
    # Memory over one more second of reading (the endless line grew by
    # hundreds of megabytes a second).
    local rss1 rss2
    rss1=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    sleep 1
    rss2=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    check "$name: memory grew by $(( ${rss2:-0} - ${rss1:-0} )) KiB in a second of reading (at most $growkb)" \
      test $(( ${rss2:-0} - ${rss1:-0} )) -lt "$growkb"
  fi
  kill -INT "$pid" 2>/dev/null
  local ended=0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
  if [ "$ended" -eq 0 ]; then
    echo "FAILED: $name: Break did not end the reading"; fail=1
    kill -KILL "$pid"
  fi
  wait "$pid"
  check "$name: r(1), data as before" grep -qx "rc 1, data as before: 1" "$name.log"
  check "$name: the do-file goes on" grep -qx "after" "$name.log"
}

break_batch insheet_endless "insheet using zero.csv, clear" 65536
break_batch infile_endless "infile a using zero, clear" 65536
break_batch infile_dict_endless "infile using fixed, using(zero) clear"
break_batch insheet_fifo "insheet using nowriter.csv, clear"
break_batch infile_fifo "infile a b using nowriter, clear"
break_batch infix_fifo "infix a 1-2 using nowriter, clear"
break_batch infile_dict_fifo "infile using fixed, using(nowriter) clear"

# A FIFO whose writer comes is read as usual.
printf 'keeps insheet using fifo2.csv, clear\nlist\n' > fifo_ok.do
mkfifo fifo2.csv
"$korva" -q -b do fifo_ok.do < /dev/null > /dev/null 2>&1 &
pid=$!
for _ in $(seq 300); do grep -qx "begun" fifo_ok.log 2>/dev/null && break; sleep 0.1; done
printf 'a,b\n1,2\n' > fifo2.csv
for _ in $(seq 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && { echo "FAILED: FIFO with a writer: no end"; fail=1; kill -KILL "$pid"; }
wait "$pid"
check "FIFO with a writer: read" grep -qx "rc 0, data as before: 0" fifo_ok.log
check "FIFO with a writer: its data" grep -q "|  *1  *2 |" fifo_ok.log

# Ctrl-C at the terminal.
cat > pty_break.py <<'EOF'
import os, sys
from pty_session import Session
korva, command = sys.argv[1], sys.argv[2]
s = Session(korva)
def read_for(seconds, marker=None):
    return s.read_until(None if marker is None else (lambda out: marker in out), seconds)
read_for(10, b". ")
s.type('set obs 3\rgenerate x = _n\r')
read_for(5, b"generate x = _n")
s.type('keeps ' + command + '\r')
read_for(30, b"begun")
read_for(1.0)
s.type(b"\x03")
ok = read_for(5, b"data as before: ")
read_for(0.3)
s.type("exit, clear\r")
read_for(5, b"\x00")
try:
    os.waitpid(s.pid, 0)
except ChildProcessError:
    pass
sys.stdout.write(s.out.decode("utf-8", "replace"))
sys.exit(0 if ok else 1)
EOF
for cmd in "insheet using zero.csv, clear" "infile a b using nowriter, clear"; do
  PYTHONPATH="$lib" timeout 30 python3 pty_break.py "$korva" "$cmd" > pty.out 2>&1
  check "terminal Ctrl-C, $cmd: ended" test $? -eq 0
  check "terminal Ctrl-C, $cmd: r(1), data as before" grep -q "rc 1, data as before: 1" pty.out
done

# 100,000 columns: the names and the variables are made in linear time
# (a generous bound: the quadratic making took about 50 seconds).
python3 -c "
n = 100000
with open('wide.csv', 'w') as f:
    f.write(','.join('c%d' % i for i in range(n)) + '\n')
    for r in range(3):
        f.write(','.join(str((i + r) % 90) for i in range(n)) + '\n')
"
printf 'set maxvar 120000\ntimer on 1\ninsheet using wide.csv, clear\ntimer off 1\ndisplay c(k) " " c(N)\nquietly timer list 1\ndisplay "seconds " r(t1)\n' > wide.do
timeout 120 "$korva" -q -b do wide.do < /dev/null > /dev/null 2>&1
check "100,000 columns read" grep -qx "100000 3" wide.log
secs=$(awk '/^seconds / {print $2}' wide.log)
check "100,000 columns in ${secs:-?} s (at most 15)" awk -v s="${secs:-999}" 'BEGIN { exit !(s <= 15) }'
exit $fail
