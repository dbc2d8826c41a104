"""A korva session on a pseudo-terminal, for the executable tests that type
at the prompt: start it, type, and read what it writes until a text has
come or the time is up."""
import os
import pty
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
