#!/usr/bin/env bash
# The "more" pause of a session on a pseudo-terminal takes one key, as it
# is pressed and without Enter: space (or any other key) lets a page
# through, Enter or "l" one line, "q" stops the output with Break; a
# character of several bytes and a special key's escape sequence are one
# key each. Only the key is taken: what is
# typed after it reaches the next prompt. With piped input the output goes
# on without pausing, as before.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

printf 'forvalues i = 1/400 {\n    display "row `i'"'"'"\n}\n' > rows.do

cat > more_keys.py <<'PY'
import re
import sys
from pty_session import Session

session = Session(sys.argv[1])
failures = []
PAGE = 10


def rows(text):
    return re.findall(r"^row (\d+)$", text.replace("\r", ""), re.M)


def command(line):
    session.out = b""
    session.type(line)
    if not session.read_until(lambda out: session.editor_ready(), 20):
        failures.append("no prompt after %r" % line)


session.read_until(lambda out: session.editor_ready(), 20)
command(b"set more on\r")
command(b"set pagesize %d\r" % PAGE)
session.out = b""
session.type(b"do rows.do\r")
if not session.read_text_until("--more--", 20):
    failures.append("no pause: " + repr(session.text()[-300:]))

# key, what it is, the rows that must come before the next pause
steps = [
    (b" ", "space", PAGE),
    (b"\r", "Enter", 1),
    (b"l", "l", 1),
    (b"x", "another key", PAGE),
    ("\u00e9".encode(), "a character of two bytes", PAGE),
    (b"\x1b[A", "the Up arrow", PAGE),
]
for key, what, want in steps:
    session.out = b""
    session.type(key)
    if not session.read_text_until("--more--", 10):
        failures.append("%s: no next pause without Enter: %r" % (what, session.text()[-300:]))
        continue
    got = rows(session.text())
    if len(got) != want:
        failures.append("%s: %d rows before the next pause, not %d: %r" % (what, len(got), want, got))

# "q" and a command typed at once: the output stops with Break and the
# command runs (nothing of the arrow's sequence before it).
session.out = b""
session.type(b"qdisplay 6*7\r")
session.read_until(lambda out: "42" in session.lines() and session.editor_ready(), 10)
text = session.text().replace("\r", "")
if "r(1);" not in text.split("\n"):
    failures.append("q: no Break: %r" % text[-300:])
if len(rows(text)) > 1:
    failures.append("q: the output went on: %r" % rows(text))
if "42" not in session.lines():
    failures.append("the command typed after q was lost: %r" % text[-300:])
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
if failures:
    print(session.text()[-2000:])
sys.exit(1 if failures else 0)
PY
PYTHONPATH="$lib" timeout 120 python3 more_keys.py "$korva"
rc=$?
check "keys at the pause (got $rc)" test "$rc" -eq 0

# The echo of a do-file's commands counts toward no page: a file of
# comment lines, many more than a page, runs to its end without a pause,
# and the output of a command after them pauses after a page as before.
printf '* a comment line\n%.0s' $(seq 1 30) > echoes.do
printf 'forvalues i = 1/12 {\n    display "out `i'"'"'"\n}\n' >> echoes.do

cat > more_echo.py <<'PY'
import re
import sys
from pty_session import Session

session = Session(sys.argv[1])
failures = []
session.read_until(lambda out: session.editor_ready(), 20)
for line in (b"set more on\r", b"set pagesize 5\r"):
    session.out = b""
    session.type(line)
    session.read_until(lambda out: session.editor_ready(), 20)
session.out = b""
session.type(b"do echoes.do\r")
if not session.read_text_until("--more--", 20):
    failures.append("no pause at all: %r" % session.text()[-300:])
text = session.text().replace("\r", "")
echoed = text.count("* a comment line")
outs = re.findall(r"^out (\d+)$", text, re.M)
if echoed != 30 or len(outs) != 5:
    failures.append("first pause after %d echoed lines and %d output lines, not 30 and 5" % (echoed, len(outs)))
session.type(b"q")
session.read_until(lambda out: session.editor_ready(), 10)
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
if failures:
    print(session.text()[-2000:])
sys.exit(1 if failures else 0)
PY
PYTHONPATH="$lib" timeout 120 python3 more_echo.py "$korva"
rc=$?
check "echoed commands count toward no page (got $rc)" test "$rc" -eq 0

# Piped input: no pause, every row and the next command's output.
printf 'set more on\nset pagesize 10\ndo rows.do\ndisplay "after " 6*7\n' | timeout 60 "$korva" -q > piped.out 2>&1
rc=$?
check "piped: status 0 (got $rc)" test "$rc" -eq 0
check "piped: every row" test "$(grep -c '^row [0-9]*$' piped.out)" -eq 400
check "piped: no pause" bash -c '! grep -q -- "--more--" piped.out'
check "piped: the next command" grep -qx "after 42" piped.out
exit $fail
