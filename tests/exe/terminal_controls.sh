#!/usr/bin/env bash
# Control bytes in text from outside (a file typed, the comment file of an
# update site) reach a terminal as ".", never as the escape sequences and
# bells they would be: a site or a file cannot clear the screen, retitle
# the window or ring the bell.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

# A fake installation and a local update site whose comment holds a screen
# clear, a window title and a bell.
mkdir -p inst/ado/base site/upd/ado && touch inst/iskorva.150
printf '03 Feb 2020\n' > inst/ado/base/update
printf '1510 upd/\n' > site/korva.upd
printf '01 Feb 2020\n' > site/upd/ado/update
printf 'A\033[2JB\033]0;title\007C\n' > site/upd/noupdate.msg
export KORVA_HOME="$work/inst"
cp site/upd/noupdate.msg controls.txt

cat > controls.py <<'PY'
import sys
from pty_session import Session

failures = []
session = Session(sys.argv[1])
session.read_until(lambda out: session.editor_ready(), 20)
# text: the command line, the text that must show, the bytes that must not
for line, shown, raw in [
    ('update from "%s/site"' % sys.argv[2], b"A.[2JB.]0;title.C", [b"\x1b[2J", b"\x1b]0;", b"\x07"]),
    ("type controls.txt", b"A.[2JB.]0;title.C", [b"\x1b[2J", b"\x1b]0;", b"\x07"]),
]:
    session.out = b""
    session.type(line + "\r")
    if not session.read_until(lambda out: shown in out and session.editor_ready(), 20):
        failures.append("%s: %r not shown: %r" % (line, shown, session.out[-300:]))
    for r in raw:
        if r in session.out:
            failures.append("%s: %r reached the terminal" % (line, r))
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
PYTHONPATH="$lib" timeout 120 python3 controls.py "$korva" "$work"
rc=$?
check "control bytes shown as ? on the terminal (got $rc)" test "$rc" -eq 0
exit $fail
