#!/usr/bin/env bash
# Ctrl-C on a pseudo-terminal during the export of a graph of 2,000,000
# lines (to SVG, PDF and PNG from the Graph window, and to SVG from the
# graph file): each export stops within two seconds with --Break-- and
# r(1), reports no file written, and the old file of the target's name
# keeps its bytes.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

# A graph file of 2,000,000 moves and lines: the commands of a small
# graph7 drawing with the lines put before its end command.
small_graph
python3 - <<'PY'
import struct
b = open("small.gph", "rb").read()
assert b[-1] == 15, "the graph does not end with its end command"
body = bytearray()
for i in range(2000000):
    body += bytes([50]) + struct.pack("<hh", (i * 7) % 30000, (i * 13) % 20000)
    body += bytes([49]) + struct.pack("<hh", (i * 7 + 40) % 30000, (i * 13 + 40) % 20000)
open("big.gph", "wb").write(b[:-1] + bytes(body) + b[-1:])
PY
for k in svg pdf png; do printf 'the old %s file\n' "$k" > "old.$k"; done
printf 'the old file of the graph file export\n' > old2.svg
sums=$(cksum old.svg old.pdf old.png old2.svg)

cat > pty_break.py <<'PY'
import sys
from pty_session import Session

korva = sys.argv[1]
s = Session(korva)
PROMPT = "\n. \r"

failed = 0
ok = s.read_text_until(PROMPT, 30)
s.out = b""
s.type('graph7 using big\rdisplay "#" "@done"\r')
ok = s.read_text_until("\n#@done\r", 300) and ok
for cmd in ["translate @Graph old.svg, replace", "translate @Graph old.pdf, replace",
            "translate @Graph old.png, replace", "translate big.gph old2.svg, replace"]:
    # Each export runs for seconds; one second in, it is replaying.
    problems, shown = s.break_command(cmd)
    if "written in" in shown:
        problems.append("reported a file written")
    for p in problems:
        print("FAILED: %s: %s" % (cmd, p))
    failed += bool(problems)
s.type("exit, clear\r")
s.read_until(None, 2)
sys.exit(1 if failed or not ok else 0)
PY
check "Ctrl-C stops each export with r(1)" env PYTHONPATH="$lib" python3 pty_break.py "$korva"
check "the old files keep their bytes" test "$(cksum old.svg old.pdf old.png old2.svg)" = "$sums"
check "no temporary file left" bash -c '! ls -a | grep -q "^\.korva-"'
exit $fail
