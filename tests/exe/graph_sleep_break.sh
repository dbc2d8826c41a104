#!/usr/bin/env bash
# A graph file's wait (its sleep command, at the longest wait a drawing
# may ask for, 100 seconds) shown with graph use and drawn with graph7
# using on a pseudo-terminal: Ctrl-C ends it within two seconds with
# --Break-- and r(1), and the session goes on. A longer wait, which no
# drawing asks for, is refused at once as a damaged file.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

python3 - <<'PY'
import struct
page = bytes([0]) + struct.pack("<hhdd", 32000, 21333, 6.0, 4.0) + bytes([255, 255, 255])
line = bytes([48]) + struct.pack("<hhhh", 100, 100, 2000, 2000)
def graph(version, ms):
    return bytes([129, 132, version, 2]) + page + line + bytes([53]) + struct.pack("<i", ms) + line + bytes([15])
open("waits.gph", "wb").write(graph(36, 100000))
open("waits_page.gph", "wb").write(graph(2, 100000))
open("forever.gph", "wb").write(graph(36, 2147483647))
open("forever_page.gph", "wb").write(graph(2, 2147483647))
PY

cat > pty_break.py <<'PY'
import sys, time
from pty_session import Session

korva = sys.argv[1]
s = Session(korva)
PROMPT = "\n. \r"

failed = 0
s.read_text_until(PROMPT, 30)
for cmd in ["graph use waits.gph", "graph7 using waits_page"]:
    # A second in, the replay is waiting (a Break that came before the
    # wait would be seen by the replay's first poll all the same).
    problems, _ = s.break_command(cmd, timeout=30)
    for p in problems:
        print("FAILED: %s: %s" % (cmd, p))
    failed = failed or bool(problems)
for cmd in ["graph use forever.gph", "graph7 using forever_page"]:
    s.out = b""
    s.type("capture noisily " + cmd + '\rdisplay "rc=" _rc\r')
    t0 = time.time()
    done = s.read_text_until("rc=6", 10)
    shown = s.text()
    if not done or "error reading gph file" not in shown or "rc=692" not in shown or time.time() - t0 > 5:
        print("FAILED: %s: not refused at once: %r" % (cmd, shown[-300:]))
        failed = 1
s.out = b""
s.type('display "still" "here"\r')
if not s.read_text_until("stillhere", 10):
    print("FAILED: the session did not go on")
    failed = 1
s.type("exit, clear\r")
s.read_until(None, 2)
sys.exit(failed)
PY
check "Break ends a graph's wait; a longer one is refused" env PYTHONPATH="$lib" python3 pty_break.py "$korva"
exit $fail
