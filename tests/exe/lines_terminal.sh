#!/usr/bin/env bash
# Interactive sessions: piped standard input (the prompt, the echo of each
# line, the end of input ending the session) and a pseudo-terminal (the
# line editor, #review, Ctrl-C during a long command giving the Break
# banner and r(1) while the session goes on), and lines longer than the
# line buffer from either, refused whole.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"

# Piped input: each line shows after the prompt; the session ends with the
# input, with status 0.
printf 'display 1+1\n#review 1\n' | "$korva" -q > piped.out 2> piped.err
rc=$?
printf '\n. display 1+1\n2\n\n. #review 1\n1 #review 1\n\n. \n' > piped.expected
check "piped: status 0 (got $rc)" test "$rc" -eq 0
check "piped: output" diff -u piped.expected piped.out
check "piped: nothing on stderr" test ! -s piped.err

# Lines ending in CR LF or a lone CR read as lines of their own.
printf 'display 3\r\ndisplay 4\rdisplay 5\n' | "$korva" -q > crlf.out 2>&1
check "CR LF and CR line ends" bash -c 'grep -qx 3 crlf.out && grep -qx 4 crlf.out && grep -qx 5 crlf.out'

# A pseudo-terminal: typed lines through the line editor.
cat > pty_lines.py <<'PY'
import os, sys, time
from pty_session import Session

korva = sys.argv[1]
session = Session(korva)

def read_until(marker, timeout=10.0):
    return session.read_until(lambda out: marker in out, timeout)

def send(text):
    session.type(text)

ok = read_until(b". ")
send(b"display 6*7\r")
ok = ok and read_until(b"42")
send(b"#review\r")
ok = ok and read_until(b"1 #review")
# A long command, then Ctrl-C while it runs.
send(b"sleep 20000\r")
time.sleep(1.0)
send(b"\x03")
ok = ok and read_until(b"r(1);")
# The session goes on.
send(b"display 5+5\r")
ok = ok and read_until(b"10")
send(b"exit\r")
end = time.time() + 10
while time.time() < end:
    done, status = os.waitpid(session.pid, os.WNOHANG)
    if done:
        break
    read_until(b"\x00", 0.2)
else:
    os.kill(session.pid, 9)
    status = -1
sys.stdout.write(session.out.decode("utf-8", "replace"))
sys.exit(0 if ok and status == 0 else 1)
PY
PYTHONPATH="$lib" python3 pty_lines.py "$korva" > pty.out 2>&1
rc=$?
# Styles and cursor moves of the terminal are left out of the comparison.
sed -e 's/\x1b\[[0-9;]*[A-Za-z]//g' -e 's/\r//g' pty.out > pty.txt
check "pty: session ran and ended (got $rc)" test "$rc" -eq 0
check "pty: result of the typed line" grep -qx "42" pty.txt
check "pty: #review lists the typed lines" bash -c 'grep -qx "2 display 6\*7" pty.txt && grep -qx "1 #review" pty.txt'
# On a terminal the banner's lines are drawn with box characters.
check "pty: Break banner" grep -qE -- "(--|──)Break(--|──)" pty.txt
check "pty: return code 1" grep -qx "r(1);" pty.txt
check "pty: the session goes on" grep -qx "10" pty.txt
[ "$fail" -ne 0 ] && cat pty.txt

# A line longer than the line buffer, piped or typed, is refused whole
# ("command too long", r(1004)) and the session goes on; cut, it would run
# as "display 1" (a cut keep or replace changes data).
python3 -c "print('display 1' + ' ' * 2000000 + '+ 1000'); print('display 2+2')" | "$korva" -q > long_piped.out 2>&1
rc=$?
check "long piped line: status 0 (got $rc)" test "$rc" -eq 0
check "long piped line: refused" bash -c 'grep -qx "command too long" long_piped.out && grep -qx "r(1004);" long_piped.out'
check "long piped line: nothing of it ran" bash -c '! grep -qx "1" long_piped.out && ! grep -qx "1001" long_piped.out'
check "long piped line: the next line runs" grep -qx "4" long_piped.out
# A command's own prompt refuses an over-long answer the same way: the
# command fails with r(1004), the macro keeps what it held, and nothing of
# the line is taken as the answer.
python3 -c "print('global ans kept'); print('display _request(ans)'); print('display 1' + ' ' * 2000000 + '+ 1000'); print('display \"[\$ans]\"')" | "$korva" -q > long_request.out 2>&1
rc=$?
check "long answer: status 0 (got $rc)" test "$rc" -eq 0
check "long answer: refused" bash -c 'grep -qx "command too long" long_request.out && grep -qx "r(1004);" long_request.out'
check "long answer: the macro is kept" grep -qx "\[kept\]" long_request.out
check "long answer: nothing of it ran" bash -c '! grep -qx "1" long_request.out && ! grep -qx "1001" long_request.out'
[ "$fail" -ne 0 ] && cat long_request.out | cut -c1-100
# An endless piped line (no line end for 300 MB) is read in little memory
# and refused once it ends.
python3 -c "
import sys
chunk = b' ' * (1 << 20)
sys.stdout.buffer.write(b'display 1')
for _ in range(300):
    sys.stdout.buffer.write(chunk)
sys.stdout.buffer.write(b'+ 1000\ndisplay 3+3\n')
" | /usr/bin/time -f "%M" -o long_rss.txt "$korva" -q > endless_piped.out 2>&1
check "endless piped line: refused, the next line runs" bash -c 'grep -qx "r(1004);" endless_piped.out && grep -qx "6" endless_piped.out && ! grep -qx "1" endless_piped.out'
rss=$(tail -1 long_rss.txt)
# A line kept whole takes over 500 MB; the sanitizer build's own memory
# comes on top of the little this reading keeps.
cap=200
under_sanitizer && cap=400
check "endless piped line: at most $cap MB kept (got ${rss:-?} KiB)" test "${rss:-999999999}" -lt $((cap * 1024))

cat > pty_long.py <<'PY'
import os, sys
from pty_session import Session

korva = sys.argv[1]
session = Session(korva)
ok = session.read_until(lambda out: b". " in out, 10.0)
session.type(b"set maxvar 2048\r")
ok = ok and session.read_until(lambda out: b"set maxvar 2048" in out, 10.0)
# Longer than the line buffer of 2,048 variables (264,408 bytes), written
# as the terminal takes it.
view = memoryview(b"display 1" + b" " * 300000 + b"+ 1000\r")
while view:
    session.read_until(None, 0.001)
    try:
        view = view[os.write(session.fd, view[:4096]):]
    except BlockingIOError:
        pass
ok = ok and session.read_until(lambda out: b"r(1004);" in out, 60.0)
session.type(b"display 6*7\r")
ok = ok and session.read_until(lambda out: b"42" in out, 20.0)
session.type(b"exit\r")
session.read_until(None, 0.5)
sys.stdout.write(session.out.decode("utf-8", "replace"))
sys.exit(0 if ok else 1)
PY
PYTHONPATH="$lib" timeout 120 python3 pty_long.py "$korva" > pty_long.out 2>&1
rc=$?
sed -e 's/\x1b\[[0-9;]*[A-Za-z]//g' -e 's/\r//g' pty_long.out > pty_long.txt
check "long typed line: session ran (got $rc)" test "$rc" -eq 0
check "long typed line: refused" bash -c 'grep -qx "command too long" pty_long.txt && grep -qx "r(1004);" pty_long.txt'
check "long typed line: nothing of it ran" bash -c '! grep -qx "1" pty_long.txt && ! grep -qx "1001" pty_long.txt'
[ "$fail" -ne 0 ] && tail -c 600 pty_long.txt
exit $fail
