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
