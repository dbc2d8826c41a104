"""Reference values of the Kavu character-cutting built-ins for a table of
hostile texts (tests/scripts/kavu/ucuts.inc): ill-formed UTF-8 of every
kind, NUL-free bytes above 0x7F, four-byte characters, blanks of every
kind. Each text is split into characters here, independently of the
program: a well-formed sequence (Python's strict UTF-8 decoder: no
surrogates, no overlong forms, nothing above U+10FFFF) is one character,
any other lead byte forms one invalid unit with the continuation bytes that
follow it, up to the number its bits announce. Positions and counts cover
zero, negative, past-the-end and missing values. The UTF-16 searches, the
replacement and the reversal are computed on the text as the converter
reads it (each invalid unit as one U+FFFD). Run with --check to compare with the
kept file."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
from _keep import keep  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "scripts", "kavu", "ucuts.inc")
MISSING = None
BIG = 2147483647

TEXTS = [
    b"",
    b"abc",
    "h\u00e9llo".encode(),
    b"a\xffb",
    b"\xe4\xb8x",
    b"x\xe4\xb8",
    b"\xc0\x80z",
    b"\xf8\x80\x80\x80\x80z",
    b"\xfc\x80\x80\x80\x80\x80\x80",
    b"\xed\xa0\x80q",
    b"\xf4\x90\x80\x80",
    b"\x80\x80ab",
    b"\xfe\xffc",
    "\U0001f600a\u4e2d".encode(),
    "e\u0301t\u00e9".encode(),
    "\u3000 \u00a0a b\u2028\n\u0085".encode(),
    b"\t\xff \xa0",
    "\u1680\u205f\u202fx\u200b".encode(),
]
N1 = [-9, -5, -3, -1, 0, 1, 2, 3, 5, 9, MISSING]
N2 = [-1, 0, 1, 2, 3, 10, MISSING]
NS = [-1, 0, 1, 2, 3, 10, MISSING]
WHITE = set([0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680] + list(range(0x2000, 0x200B)) +
            [0x2028, 0x2029, 0x202F, 0x205F, 0x3000])


def announced(c):
    if 0xC0 <= c <= 0xDF:
        return 1
    if 0xE0 <= c <= 0xEF:
        return 2
    if 0xF0 <= c <= 0xF7:
        return 3
    if 0xF8 <= c <= 0xFB:
        return 4
    if 0xFC <= c <= 0xFD:
        return 5
    return 0


def units(b):
    """(start, length, code point or None for an invalid unit) per character."""
    out, i = [], 0
    while i < len(b):
        for k in (1, 2, 3, 4):
            try:
                ch = b[i:i + k].decode("utf-8")
            except UnicodeDecodeError:
                continue
            if len(ch) == 1 and i + k <= len(b):
                out.append((i, k, ord(ch)))
                break
        else:
            k = 1
            while k <= announced(b[i]) and i + k < len(b) and 0x80 <= b[i + k] <= 0xBF:
                k += 1
            out.append((i, k, None))
        i += k
    return out


def pos(x):
    """A real position as the built-ins take it: missing is the largest."""
    return BIG if x is MISSING else x


def chars(b, first, last):
    u = units(b)
    if first > last or not u:
        return b""
    return b[u[first - 1][0]:u[last - 1][0] + u[last - 1][1]]


def usubstr(b, n1, n2):
    c = len(units(b))
    if n1 is MISSING:
        return b""
    n1, n2 = pos(n1), pos(n2)
    if n2 <= 0 or n1 == 0 or not -c <= n1 <= c:
        return b""
    first = n1 if n1 > 0 else c + n1 + 1
    last = min(c, first + min(c, n2) - 1)
    return chars(b, first, last)


def left(b, n):
    c, n = len(units(b)), pos(n)
    return chars(b, 1, min(c, n)) if n > 0 and c > 0 else b""


def right(b, n):
    c, n = len(units(b)), pos(n)
    return chars(b, c - min(c, n) + 1, c) if n > 0 and c > 0 else b""


def tohex(b, n):
    if n is MISSING:
        return b""
    u = units(b)
    c = len(u)
    if n < 1 or c == 0 or c < n:
        return b""
    out = ""
    for (_, _, cp) in u[n - 1:n - 1 + min(c - n + 1, 200)]:
        cp = 0xFFFD if cp is None else cp
        out += "\\u%04x" % cp if cp <= 0xFFFF else "\\U%08x" % cp
    return out.encode()


def fix(b, rep):
    return b"".join(b[a:a + k] if cp is not None else rep for (a, k, cp) in units(b))


def blank(u):
    cp = u[2]
    return cp is not None and cp in WHITE


def trim(b, lead, trail):
    u = units(b)
    a, e = 0, len(u)
    while lead and a < e and blank(u[a]):
        a += 1
    while trail and e > a and blank(u[e - 1]):
        e -= 1
    return chars(b, a + 1, e) if a < e else b""


def lead_of(b, p):
    """The start of the character holding byte p, looking back as far as a
    lead byte's announced count reaches."""
    if not 0x80 <= b[p] <= 0xBF:
        return p
    for back in range(1, 6):
        q = p - back
        if q < 0:
            break
        c = b[q]
        if c < 0x80 or c >= 0xFE:
            break
        if 0xC0 <= c <= 0xFD:
            return q if announced(c) >= back else p
    return p


def char_at(b, q):
    """The length of the well-formed character starting at q, else None."""
    for k in (1, 2, 3, 4):
        try:
            if len(b[q:q + k].decode("utf-8")) == 1 and q + k <= len(b):
                return k
        except UnicodeDecodeError:
            continue
    return None


def charlead(b, n):
    p = n - 1
    return -1 if p < 0 or p >= len(b) else lead_of(b, p) + 1


def charend(b, n):
    p = n - 1
    if p < 0 or p >= len(b):
        return -1
    q = lead_of(b, p)
    k = char_at(b, q)
    return q + k if k else q + 1


def leftadj(b, n):
    p = n - 1
    if p < 0 or not b:
        return -1
    if p >= len(b):
        return len(b)
    if charend(b, n) == p + 1:
        return p + 1
    if p == 0:
        return -1
    q = lead_of(b, p)
    return q if q > 0 else -1


def as_read(b):
    """The text as the converter reads it: every invalid unit one U+FFFD."""
    return "".join(chr(0xFFFD) if cp is None else chr(cp) for (_, _, cp) in units(b))


def as16(b):
    return as_read(b).encode("utf-16-le")


def find16(b, sub, n):
    t, s = as16(b), as16(sub)
    if not s:
        return 0
    start = min(max(pos(n) - 1, 0), len(t) // 2)
    for k in range(start, len(t) // 2):
        if t[2 * k:2 * k + len(s)] == s:
            return k + 1
    return 0


def rfind16(b, sub, n):
    t, s = as16(b), as16(sub)
    n = pos(n)
    if not s or n <= 0:
        return 0
    lim = min(n, len(t) // 2)
    for k in range(lim - len(s) // 2, -1, -1):
        if t[2 * k:2 * k + len(s)] == s:
            return k + 1
    return 0


def subin16(b, old, new, n):
    t = as_read(b)
    o = as_read(old)
    if not b:
        return b""
    if not o:
        return t.encode()
    if n is MISSING:
        return t.replace(o, new.decode()).encode()
    return t.replace(o, new.decode(), max(n, 0)).encode()


def rev16(b):
    """UTF-16 units reversed with each surrogate pair kept in order, that
    is the characters reversed."""
    return as_read(b)[::-1].encode()


def kbytes(b):
    """A Kavu expression for the bytes b: printable ASCII as literals, every
    other byte through char()."""
    parts, run, codes = [], "", []
    for c in b:
        if 32 <= c < 127 and chr(c) not in '"\\`\'$':
            if codes:
                parts.append("char((%s))" % ", ".join(str(x) for x in codes))
                codes = []
            run += chr(c)
        else:
            if run:
                parts.append('"%s"' % run)
                run = ""
            codes.append(c)
    if codes:
        parts.append("char((%s))" % ", ".join(str(x) for x in codes))
    if run:
        parts.append('"%s"' % run)
    return " + ".join(parts) if parts else '""'


def kreal(x):
    return "." if x is MISSING else repr(x)


def lines(name, rows, f):
    """A matrix defined row by row: a line of the matrix language holds a
    bounded number of tokens."""
    out = "kavu: %s = (%s)\n" % (name, ", ".join(f(v) for v in rows[0]))
    for r in rows[1:]:
        out += "kavu: %s = %s \\ (%s)\n" % (name, name, ", ".join(f(v) for v in r))
    return out


def smat(name, rows):
    return lines(name, rows, kbytes)


def rmat(name, rows):
    return lines(name, rows, kreal)


def main():
    T = TEXTS
    out = ["* Generated by tests/ref/kbi_ucuts_ref.py; do not edit.\n"]
    out.append(smat("S", [[t] for t in T]))
    out.append(rmat("N1", [N1]))
    out.append(rmat("N2", [N2]))
    out.append(rmat("NS", [NS]))
    out.append(rmat("E_len", [[len(units(t)), sum(1 for u in units(t) if u[2] is None)] for t in T]))
    for j, n2 in enumerate(N2):
        out.append(smat("E_sub%d" % (j + 1), [[usubstr(t, n1, n2) for n1 in N1] for t in T]))
    out.append(smat("E_left", [[left(t, n) for n in NS] for t in T]))
    out.append(smat("E_right", [[right(t, n) for n in NS] for t in T]))
    out.append(smat("E_hex", [[tohex(t, n) for n in NS] for t in T]))
    out.append(smat("E_fix", [[fix(t, "\ufffd".encode()), fix(t, b""), fix(t, b"?")] for t in T]))
    out.append(smat("E_trim", [[trim(t, 1, 0), trim(t, 0, 1), trim(t, 1, 1)] for t in T]))
    width = max(len(t) for t in T) + 2
    out.append(rmat("NB", [list(range(-1, width + 1)) + [MISSING]]))
    for name, f in (("lead", charlead), ("end", charend), ("adj", leftadj)):
        out.append(rmat("E_" + name, [[f(t, BIG if n is MISSING else n) for n in list(range(-1, width + 1)) + [MISSING]]
                                       for t in T]))
    subs = [b"a", b"\xc3\xa9", "\U0001f600".encode(), b"\xff", b"b", b"ab"]
    out.append(smat("SUB", [subs]))
    for k, sub in enumerate(subs):
        out.append(rmat("E_pos%d" % (k + 1), [[find16(t, sub, n) for n in NS] for t in T]))
        out.append(rmat("E_rpos%d" % (k + 1), [[rfind16(t, sub, n) for n in NS] for t in T]))
    out.append(smat("E_usub", [[subin16(t, b"a", b"<>", n) for n in NS] for t in T]))
    out.append(smat("E_rev", [[rev16(t)] for t in T]))
    return keep(OUT, "".join(out), "these Python splits of the texts")


if __name__ == "__main__":
    sys.exit(main())
