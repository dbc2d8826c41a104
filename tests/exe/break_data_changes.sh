#!/usr/bin/env bash
# Break in the middle of a command that changes the data: Ctrl-C on a
# pseudo-terminal (and SIGINT in batch mode) ends replace, generate, sort,
# _regress and their by forms with --Break-- and r(1), and the data are
# exactly as before (the same _datasignature; a replaced variable keeps its
# storage type, a generated one is not left behind, earlier estimation
# results stay).
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
# The sanitizer build runs the numeric commands many times slower: a
# quarter of their observations still keeps each running well past the
# Break, and saves minutes of set-up.
scale=1
under_sanitizer && scale=4

cat > pty_break.py <<'PY'
import os, re, sys, time
from pty_session import Session

korva = sys.argv[1]
SCALE = int(sys.argv[2])
def obs(n):
    return "set obs %d" % (n // SCALE)
s = Session(korva)
PROMPT = "\n. \r"  # the prompt as the line editor draws it, styles taken out

def text(raw=None):
    """What came since the session's output was emptied, without the
    terminal's escapes."""
    return re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", (s.out if raw is None else raw).decode("utf-8", "replace"))

def read_until(marker, timeout):
    return s.read_until(lambda out: marker in text(out), timeout)

marks = 0

def run(line, timeout=120):
    """Types a line and waits until it is done (a display typed after it has
    printed its mark, which its echo does not hold); what it printed."""
    global marks
    marks += 1
    mark = "#@%d" % marks
    s.out = b""
    s.type(line + "\r" + 'display "#" "@%d"\r' % marks)
    read_until("\n" + mark + "\r", timeout)
    return text()

def signature():
    # The signature of 10,000,000 observations of 13 doubles takes about two
    # minutes in the sanitizer build.
    m = re.search(r"^\s*(\d+:\d+\(\d+\):\d+:\d+)\s*$", run("_datasignature", 600), re.M)
    return m.group(1) if m else None

L = "lngamma(x)+lngamma(x+1)+lngamma(x+2)+lngamma(x+3)"
# The string commands run about 1.8 s on 3,000,000 observations of a fast
# machine with L: twice its work keeps them running well past the Break.
LS = L + "+" + L.replace("x+", "x+4+").replace("(x)", "(x+4)")
NUM = ["drop _all", obs(20000000), "gen double x = _n", "gen long g = ceil(_n/1000)", "sort g",
       "gen byte b = mod(_n, 100)", "gen double u = runiform()"]
# The string commands are not much slower there: the full count.
STR = ["drop _all", "set obs 3000000", "gen str3 s = \"abc\"", "gen strL t = \"v\" + string(_n)", "gen double x = _n"]
# The regression's passes are optimised in every build: the full count.
REG = ["drop _all", "set obs 10000000", "set processors 1"] + \
      ["quietly gen double x%d = runiform()" % i for i in range(1, 13)] + \
      ["gen double y = x1 + rnormal()", "capture _regress y x1 in 1/100"]
TYPE = "display \"`: type %s'\""
NO_Y = "capture confirm new variable y\rdisplay _rc"
# name, set-up (run when it differs from the case before: a Break leaves
# the data as they were), the long command, (check command, text it must
# print; a raw pattern when it begins with a backslash) or None
cases = [
    ("replace double", NUM, "replace x = x + 1 + 0*(%s)" % L, None),
    ("replace double if", NUM, "replace x = x + 1 if %s > -1" % L, None),
    ("replace byte promoted to int", NUM, "replace b = cond(_n==1, 1000, b + 1 + 0*(%s))" % L,
     (TYPE % "b", "\r\nbyte\r\n")),
    ("generate", NUM, "gen double y = x + 0*(%s)" % L, (NO_Y, "\r\n0\r\n")),
    ("sort", NUM, "sort u", None),
    ("by: replace (threads)", NUM + ["sort g"], "by g: replace x = x + 1 + 0*(%s)" % L, None),
    ("by: replace byte promoted", NUM, "by g: replace b = cond(_n==1, 1000, b + 1 + 0*(%s))" % L,
     (TYPE % "b", "\r\nbyte\r\n")),
    ("by: generate", NUM, "by g: gen double y = x + 0*(%s)" % L, (NO_Y, "\r\n0\r\n")),
    ("replace str3 promoted to str4", STR, "replace s = s + \"d\" + substr(string(%s),1,0)" % LS,
     (TYPE % "s", "\r\nstr3\r\n")),
    ("replace strL", STR, "replace t = t + \"x\" + substr(string(%s),1,0)" % LS,
     ("display t[1] \"|\" t[_N]", "\r\nv1|v3000000\r\n")),
    # The earlier results stay, or (Break after the new estimation began)
    # are cleared whole; never a part of the new ones.
    ("_regress", REG, "_regress y x1-x12",
     ("display e(N) \"|\" e(df_m) \"|\" e(r2)", r"\r\n(100\|1\|0?\.\d+|\.\|\.\|\.)\r\n")),
]
ok = read_until(PROMPT, 30)
failed = 0
previous = None
for name, setup, long_cmd, check in cases:
    if setup != previous:
        for line in setup:
            run(line)
        previous = setup
    before = signature()
    s.out = b""
    s.type(long_cmd + "\r")
    read_until("\r\n", 10)
    # The command starts as soon as its line is taken; half a second is
    # well inside the shortest of them (about 2 s for _regress on a fast
    # machine).
    time.sleep(0.5)
    s.type(b"\x03")
    broke = read_until("r(1);", 60)
    shown = text()
    after = signature()
    problems = []
    if not broke or not re.search("(--|\u2500\u2500)Break(--|\u2500\u2500)", shown):
        problems.append("no Break banner and r(1): %r" % shown[-300:])
    if before is None or before != after:
        problems.append("data changed: %s -> %s" % (before, after))
    if check:
        got = ""
        for line in check[0].split("\r"):
            got = run(line)
        if not re.search(check[1] if check[1].startswith("\\r") else re.escape(check[1]), got):
            problems.append("%r printed %r" % (check[0], got))
    for p in problems:
        print("FAILED: %s: %s" % (name, p))
    failed += bool(problems)
s.type("exit, clear\r")
end = time.time() + 20
while time.time() < end:
    done, st = os.waitpid(s.pid, os.WNOHANG)
    if done:
        break
    read_until("\x00", 0.1)
else:
    os.kill(s.pid, 9)
    print("FAILED: the session did not end")
    failed += 1
sys.exit(1 if failed or not ok else 0)
PY
check "terminal: Break leaves the data as before" env PYTHONPATH="$lib" python3 pty_break.py "$korva" "$scale"

# Batch mode: SIGINT during replace in a do-file; capture lets the do-file
# show the code and the data afterwards.
cat > job.do <<EOF
set obs $((20000000 / scale))
gen double x = _n
_datasignature
display "started"
capture noisily replace x = x + 1 + 0*(lngamma(x)+lngamma(x+1)+lngamma(x+2)+lngamma(x+3))
display "rc=" _rc
_datasignature
count if x != _n
EOF
break_batch_job 1.2
sigs=$(grep -E '^ *[0-9]+:[0-9]+\([0-9]+\):[0-9]+:[0-9]+ *$' job.log | sort -u | wc -l)
check "batch: r(1)" grep -qx "rc=1" job.log
check "batch: the same signature before and after" test "$sigs" = 1
check "batch: no observation changed" grep -qx "  0" job.log
exit $fail
