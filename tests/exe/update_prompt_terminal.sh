#!/usr/bin/env bash
# The questions of the update code on a pseudo-terminal: the automatic
# check's prompt at start-up (the choice, then whether to prompt again) and
# the restart question of update all. Each question stays on the screen on
# a line of its own with the key given after it, as the user sees it once
# the terminal has drawn everything (carriage returns and line erasures
# applied), and the answers are stored. Break at the prompt cancels it:
# nothing is checked or stored. Profile do-files that run past the
# check's window mean no prompt at all.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

# A fake installation one update behind its local update site.
mkdir -p inst/ado/base site/upd/ado && touch inst/iskorva.150
printf '03 Feb 2020\n' > inst/ado/base/update
printf '1510 upd/\n' > site/korva.upd
printf '10 Mar 2020\n' > site/upd/ado/update
: > site/upd/ado/contents
export KORVA_HOME="$work/inst"
printf 'set update_query on\n' | "$korva" -q > set.out 2>&1
check "update_query recorded" grep -qx 'update_query=1' settings

cat > questions.py <<'PY'
import re
import sys
from pty_session import Session

failures = []


def screen(raw):
    """The lines a terminal shows for raw: styles dropped, a carriage
    return going back to the start of the line, an erase clearing the rest
    of it, the cursor going up a line when asked."""
    text = re.sub(r"\x1b\[[0-9;]*m", "", raw.decode("utf-8", "replace"))
    lines, row, col = [""], 0, 0
    for tok in re.findall(r"\x1b\[[0-9;]*[A-Za-z]|.", text, re.S):
        if tok == "\r":
            col = 0
        elif tok == "\n":
            row += 1
            col = 0
            if row == len(lines):
                lines.append("")
        elif tok == "\x1b[K":
            lines[row] = lines[row][:col]
        elif tok == "\x1b[1A":
            row = max(row - 1, 0)
        elif tok.startswith("\x1b"):
            pass
        else:
            line = lines[row].ljust(col)
            lines[row] = line[:col] + tok + line[col + 1:]
            col += 1
    return [l.rstrip() for l in lines]


def wait_for(done, timeout):
    """done(out) holds already, or comes to hold within timeout seconds."""
    return done(session.out) or session.read_until(done, timeout)


def shows(text):
    return lambda out: text in session.text(out)


session = Session(sys.argv[1], args=())
site = sys.argv[2]
# question shown, key typed, the line that must then be on the screen
steps = [
    ("Choose 1 to 4 (1): ", b"3", "Choose 1 to 4 (1): 3"),
    ("(y/n, y) ", b"n", "Always prompt before checking for updates? (y/n, y) n"),
]
for shown, key, line in steps:
    if not wait_for(shows(shown), 20):
        failures.append("no question %r: %r" % (shown, session.text()[-400:]))
        break
    session.type(key)
    if not wait_for(lambda out: line in screen(out), 10):
        failures.append("not on the screen: %r; the screen ends %r" % (line, screen(session.out)[-6:]))
wait_for(lambda out: session.editor_ready(), 20)
session.out = b""
session.type("update all, from(%s)\r" % site)
if wait_for(shows("(y/n) "), 20):
    session.type(b"n")
    want = "(y/n) n"
    if not wait_for(lambda out: want in screen(out) and session.editor_ready(), 10):
        failures.append("not on the screen: %r; the screen ends %r" % (want, screen(session.out)[-6:]))
    if "Continue?" not in " ".join(screen(session.out)):
        failures.append("no restart question: %r" % screen(session.out)[-6:])
else:
    failures.append("no restart question: %r" % session.text()[-400:])
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
cat > cancel.py <<'PY'
import sys
from pty_session import Session

# Break at the first question leaves the prompt as closing it without OK
# does: no check is made, and the session then runs commands as usual.
failures = []
session = Session(sys.argv[1], args=())
if not (session.read_text_until("Choose 1 to 4 (1): ", 20) or "Choose 1 to 4" in session.text()):
    failures.append("no question: %r" % session.text()[-400:])
session.type(b"\x03")
session.read_until(lambda out: session.editor_ready(), 20)
session.type(b"display 6*7\r")
session.read_until(lambda out: "42" in session.lines() and session.editor_ready(), 20)
shown = session.text()
if "Checking for updates" in shown or "contacting" in shown:
    failures.append("a check was made after Break: %r" % shown[-400:])
if "42" not in session.lines():
    failures.append("no command after Break: %r" % shown[-400:])
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
PYTHONPATH="$lib" timeout 120 python3 questions.py "$korva" "$work/site"
rc=$?
check "questions and answers on the screen (got $rc)" test "$rc" -eq 0
check "in 7 days: the date stored" grep -q '^update_prompt_date=' settings
check "no further prompt stored" grep -qx 'update_prompt=0' settings
check "no restart after No: nothing installed" grep -qx '03 Feb 2020' inst/ado/base/update
# A settings file of its own that asks again, for the Break case.
printf 'set update_query on\n' | KORVA_PREFS="$work/settings2" "$korva" -q > set2.out 2>&1
KORVA_PREFS="$work/settings2" PYTHONPATH="$lib" timeout 120 python3 cancel.py "$korva"
rc=$?
check "Break at the prompt: no check, the session goes on (got $rc)" test "$rc" -eq 0
check "Break at the prompt: no answer stored" bash -c "! grep -q '^update_prompt' '$work/settings2'"

# A profile do-file that runs for longer than the check's window of 11 s:
# no prompt and no check in that session.
cat > late.py <<'PY'
import sys
from pty_session import Session
session = Session(sys.argv[1], args=())
session.read_until(lambda out: session.editor_ready(), 60)
shown = session.text()
failures = []
if "Check for Updates" in shown or "Checking for updates" in shown:
    failures.append("a prompt or a check after a long profile: %r" % shown[-400:])
if "running" not in shown:
    failures.append("the profile did not run: %r" % shown[-400:])
if not session.exit():
    failures.append("the session did not end at exit")
for f in failures:
    print("FAILED:", f)
sys.exit(1 if failures else 0)
PY
printf 'set update_query on\n' | KORVA_PREFS="$work/settings3" "$korva" -q > set3.out 2>&1
printf 'sleep 11500\n' > profile.do
KORVA_PREFS="$work/settings3" PYTHONPATH="$lib" timeout 120 python3 late.py "$korva"
rc=$?
rm -f profile.do
check "a long profile: no prompt, no check (got $rc)" test "$rc" -eq 0
check "a long profile: nothing stored" bash -c "! grep -q '^update_prompt' '$work/settings3'"
exit $fail
