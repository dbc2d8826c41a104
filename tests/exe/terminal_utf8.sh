#!/usr/bin/env bash
# Typing at the prompt of a session on a pseudo-terminal, through the
# terminal's own line discipline and the line editor: characters outside
# ASCII (two, three and four bytes of UTF-8) reach the command as typed, in
# names, labels and strings; Backspace, the arrows and the recalled history
# move by characters; a byte that starts no UTF-8 character reaches the
# line as itself; whatever locale the session was started in. Page Up past
# the oldest command keeps the oldest shown, and #review lists no empty
# entry of a fresh history.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

cat > typing.py <<'PY'
import sys
from pty_session import Session

session = Session(sys.argv[1])
failures = []
DEL, LEFT, UP, PGUP = b"\x7f", b"\x1b[D", b"\x1b[A", b"\x1b[5~"

def ready_after(want):
    """A line that is exactly want (the command's result; the echo of the
    command never is), and after it the line editor's prompt."""
    return want in session.lines() and session.editor_ready()

def step(what, keys, want):
    session.out = b""
    session.type(keys)
    ok = session.read_until(lambda out: ready_after(want), 20)
    if not ok:
        failures.append(what + ": wanted the line " + repr(want) + ", got " + repr(session.lines()[-8:]))

session.read_until(lambda out: session.editor_ready(), 20)
step("characters of 2, 3 and 4 bytes", 'display 1000 + ustrlen("é€😀")\r'.encode(), "1003")
step("their code points", 'display ustrtohex("é€😀")\r'.encode(), "\\u00e9\\u20ac\\U0001f600")
step("a name", "set obs 1\rgenerate éa = 7\rdisplay 100 + éa\r".encode(), "107")
step("a label", 'label variable éa "Größe €"\rdisplay "[`: variable label éa\']"\r'.encode(),
     "[Größe €]")
step("Backspace removes whole characters", 'display "abcé€'.encode() + DEL + DEL + b'"\r', "abc")
step("the arrows move by characters", b'display "xy"' + LEFT + LEFT + "ü".encode() + b"\r", "xüy")
step("a recalled line edits by characters", UP + DEL + DEL + b'"\r', "xü")
step("a byte that starts no character", b'local s "\xe9"\rdisplay 200 + strlen("`s\'") + ("`s\'" == char(233))\r',
     "202")
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY

cat > history.py <<'PY'
import sys
from pty_session import Session

session = Session(sys.argv[1])
failures = []
PGUP = b"\x1b[5~"

def wait_line(want):
    """The line want, then the line editor's prompt."""
    return session.read_until(lambda out: want in session.lines() and session.editor_ready(), 20)

session.read_until(lambda out: session.editor_ready(), 20)
session.type(b"display 111\r")
wait_line("111")
session.type(b"display 222\r")
wait_line("222")
# Four presses for two commands: the oldest stays shown and runs.
session.out = b""
session.type(PGUP * 4 + b"\r")
if not wait_line("111"):
    failures.append("Page Up past the oldest: " + repr(session.lines()[-6:]))
session.out = b""
session.type(b"#review 10\r")
if not wait_line("1 #review 10"):
    failures.append("#review listed nothing: " + repr(session.lines()))
listed = [l for l in session.lines() if l[:1].isdigit()]
want = ["4 display 111", "3 display 222", "2 display 111", "1 #review 10"]
if listed != want:
    failures.append("#review 10 listed " + repr(listed))
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY

for locale in C.UTF-8 C; do
  LANG=$locale LC_ALL=$locale PYTHONPATH="$lib" python3 typing.py "$korva" > "typing_$locale.out" 2>&1
  check "typing under LANG=$locale" test $? -eq 0
  [ "$fail" -ne 0 ] && cat "typing_$locale.out"
done
PYTHONPATH="$lib" python3 history.py "$korva" > history.out 2>&1
check "history" test $? -eq 0
[ "$fail" -ne 0 ] && cat history.out
exit $fail
