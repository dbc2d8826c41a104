#!/usr/bin/env bash
# A session on a pseudo-terminal whose window is 65,535 rows by 65,535
# columns answers as on an ordinary one: a command is answered at once
# (the line editor, whose screen copy grows with rows times columns, is
# not used on a window that large), Ctrl-C stops a running command, and
# SIGTERM ends the session. Made small again, the window gets the editor
# back.
lib=$(cd "$(dirname "$0")/lib" && pwd)
source "$lib/common.sh" "$1"
cat > huge.py <<'PY'
import fcntl, os, signal, struct, sys, termios, time
from pty_session import Session

def window(fd, rows, cols):
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))

problems = []
s = Session(sys.argv[1])
window(s.fd, 65535, 65535)
if not s.read_text_until(". ", 30):
    problems.append("no prompt")
# Each answer is awaited for up to 30 s and must come within 3 s.
for n in range(3):
    s.out = b""
    start = time.time()
    s.type(f"display {n} + 40\r")
    got = s.read_text_until(f"{n + 40}\r\n", 30)
    took = time.time() - start
    if not got or took > 3:
        problems.append(f"display {n} + 40: answered {got} after {took:.1f} s")
    s.read_text_until(". ", 5)
s.out = b""
found, text = s.break_command("sleep 30000", delay=1.0, within=2.0)
problems += [f"Ctrl-C: {p}" for p in found]
# A window made small again: the editor draws its prompt after the output.
window(s.fd, 40, 120)
s.out = b""
s.type("display 6*7\r")
if not s.read_until(lambda out: s.editor_ready() and "42" in s.text(out), 30):
    problems.append("small again: no editor prompt after the answer")
window(s.fd, 65535, 65535)
s.read_text_until(". ", 2)
os.kill(s.pid, signal.SIGTERM)
end = time.time() + 10
ended = False
while time.time() < end:
    s.read_until(None, 0.2)
    done, _ = os.waitpid(s.pid, os.WNOHANG)
    if done:
        ended = True
        break
if not ended:
    problems.append("SIGTERM: the session did not end within 10 s")
    os.kill(s.pid, signal.SIGKILL)
    os.waitpid(s.pid, 0)
for p in problems:
    print("FAILED:", p)
sys.exit(1 if problems else 0)
PY
PYTHONPATH="$lib" timeout -s KILL 200 /usr/bin/python3 huge.py "$korva" || fail=1
exit $fail
