"""A korva session on a pseudo-terminal, for the executable tests that type
at the prompt: start it, type, and read what it writes until a text has
come or the time is up."""
import os
import pty
import re
import select
import time


class Session:
    def __init__(self, korva, args=("-q",)):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.execv(korva, [korva, *args])
        self.out = b""  # everything read since it was last emptied

    def type(self, text):
        os.write(self.fd, text.encode() if isinstance(text, str) else text)

    def read_until(self, done, timeout):
        """Reads until done(out) holds (True), or until the time is up or the
        terminal closes (False). With done None it reads for the whole time
        and answers True."""
        end = time.time() + timeout
        while time.time() < end:
            r, _, _ = select.select([self.fd], [], [], 0.05)
            if r:
                try:
                    chunk = os.read(self.fd, 65536)
                except OSError:
                    return False
                if not chunk:
                    return False
                self.out += chunk
                if done is not None and done(self.out):
                    return True
        return done is None

    def lines(self):
        """What was read, as the lines a user reads: the terminal's styles,
        the editor's cursor moves and the carriage returns left out."""
        text = self.out.decode("utf-8", "replace")
        for esc in ("\x1b[0;1m", "\x1b[0m", "\x1b[1A", "\x1b[K", "\r"):
            text = text.replace(esc, "")
        return text.split("\n")

    def editor_ready(self):
        """True once the line editor has drawn its prompt after the last
        output: it has the terminal, and keys typed now are its own (keys
        typed while a command runs meet the terminal's line discipline)."""
        return self.lines()[-1].endswith(". . ")

    def exit(self, timeout=10.0):
        """Types exit, clear and waits for the session to end; True when it
        ended with status 0 in time (it is killed otherwise)."""
        self.type(b"exit, clear\r")
        end = time.time() + timeout
        while time.time() < end:
            self.read_until(None, 0.2)
            done, status = os.waitpid(self.pid, os.WNOHANG)
            if done:
                return status == 0
        os.kill(self.pid, 9)
        os.waitpid(self.pid, 0)
        return False

    def text(self, raw=None):
        """What was read (or raw) as text, the terminal's escapes left out."""
        return re.sub(r"\x1b\[[0-9;]*[A-Za-z]", "", (self.out if raw is None else raw).decode("utf-8", "replace"))

    def read_text_until(self, marker, timeout):
        """read_until the text read holds marker."""
        return self.read_until(lambda out: marker in self.text(out), timeout)

    def break_command(self, cmd, delay=1.0, within=2.0, timeout=60):
        """Types the command line cmd, waits for its echo and then delay
        seconds (it is running by then), presses Ctrl-C and reads until
        r(1);. Answers the problems found (no Break banner and r(1), or the
        answer after more than `within` seconds) and the text shown."""
        self.out = b""
        self.type(cmd + "\r")
        self.read_text_until("\r\n", 10)
        time.sleep(delay)
        self.type(b"\x03")
        t0 = time.time()
        broke = self.read_text_until("r(1);", timeout)
        took = time.time() - t0
        shown = self.text()
        problems = []
        if not broke or not re.search("(--|\u2500\u2500)Break(--|\u2500\u2500)", shown):
            problems.append("no Break banner and r(1): %r" % shown[-300:])
        elif took > within:
            problems.append("answered after %.1f s" % took)
        return problems, shown
