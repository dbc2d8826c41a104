#!/usr/bin/env python3
"""Runs korva -q on a pseudo-terminal through a script of steps.

  pty_steps.py KORVA STEPS

Each line of STEPS is the text to type (backslash escapes such as \r and
\t allowed), a tab, and the text that must then appear (nothing to wait
for when empty). At the end "exit, clear" is typed. Everything korva wrote
goes to standard output; the exit status is 0 when every awaited text came
and the session ended by itself with status 0.
"""
import os, sys, time

from pty_session import Session

korva, script = sys.argv[1], sys.argv[2]
session = Session(korva)


def read_until(marker, timeout=10.0):
    return session.read_until(lambda out: marker in out, timeout)


ok = read_until(b". ")
# Each step: text to send, then the text to wait for (in what came after).
for line in open(script, encoding="utf-8"):
    line = line.rstrip("\n")
    if not line:
        continue
    send, _, wait = line.partition("\t")
    send = send.encode().decode("unicode_escape").encode("latin-1")
    mark = len(session.out)
    session.type(send)
    if wait:
        end = time.time() + 10
        found = False
        while time.time() < end and not found:
            read_until(b"\x00", 0.1)
            found = wait.encode() in session.out[mark:]
        ok = ok and found
        if not found:
            sys.stderr.write("no %r after sending %r\n" % (wait, send))
session.type(b"exit, clear\r")
end = time.time() + 10
status = -1
while time.time() < end:
    done, st = os.waitpid(session.pid, os.WNOHANG)
    if done:
        status = st
        break
    read_until(b"\x00", 0.1)
else:
    os.kill(session.pid, 9)
sys.stdout.write(session.out.decode("utf-8", "replace"))
sys.exit(0 if ok and status == 0 else 1)
