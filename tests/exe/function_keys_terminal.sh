#!/usr/bin/env bash
# Function keys at the prompt of a session on a pseudo-terminal: a key
# whose global macro (F1 to F9) ends in ";" runs the macro's text at once,
# once, with no empty command line read after it; one without ";" puts the
# text into the line being typed, which runs when Enter is pressed; a key
# whose macro does not exist types nothing. Both escape forms of a key
# (ESC O R and ESC [ 13 ~ for F3) act alike.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

cat > fkeys.py <<'PY'
import sys
from pty_session import Session

session = Session(sys.argv[1])
failures = []


def step(what, keys, want):
    """Types keys and waits for the line want and the editor's prompt."""
    session.out = b""
    session.type(keys)
    if not session.read_until(lambda out: want in session.lines() and session.editor_ready(), 20):
        failures.append(what + ": no line " + repr(want) + " in " + repr(session.lines()[-8:]))


session.read_until(lambda out: session.editor_ready(), 20)
step("macros", b'global F3 "display 300+3;"\rglobal F4 "display 400"\rdisplay "set"\r', "set")
step("log", b"log using keys.txt, text replace\r", ". log using keys.txt, text replace")
step("F3 runs at once", b"\x1bOR", "303")
step("the other form of F3", b"\x1b[13~", "303")
step("F4 puts its text into the line", b"\x1bOS+4\r", "404")
step("F6 without a macro types nothing", b"\x1b[17~display 6\r", "6")
step("log closed", b"log close\r", ". log close")
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
PYTHONPATH="$lib" timeout 120 python3 fkeys.py "$korva"
rc=$?
check "keys typed (got $rc)" test "$rc" -eq 0
# The log holds each command once and no empty command line: the line the
# key ran is not followed by a prompt of its own.
printf '%s\n' ". display 300+3" "303" "" ". display 300+3" "303" "" ". display 400+4" "404" "" \
  ". display 6" "6" "" ". log close" > want.txt
sed -n '/^\. display 300+3$/,/^\. log close$/p' keys.txt > got.txt
check "the log of the keys" diff -u want.txt got.txt
exit $fail
